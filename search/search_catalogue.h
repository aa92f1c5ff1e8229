#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The catalogue of search servers in the settings: the built-in entries that the start-up
// configuration writes ("SearchEngineServer%d" and "SearchEngineQueryFormat%d", counted by
// "SearchEngineCount"), the custom ones the user adds ("CustomSearchEngine..."), and the mirror
// country of the chord archive ("OLGAMirrorCountry"). Entries are kept in list order: the
// built-in ones first, then the custom ones.
class CSearchCatalogue
{
public:
    struct Entry
    {
        std::string host;
        std::string format;
    };

    // Reads the country (storing "USA" when it is not set), the counts and every entry; a value
    // that is not set reads as "ERROR!".
    void Load();

    const std::vector<Entry>& Entries() const { return m_entries; }
    int BuiltInCount() const { return m_builtIn; }
    int CustomCount() const { return m_custom; }
    // The eight mirror countries, followed by the stored one when it is none of them.
    const std::vector<std::string>& Countries() const { return m_countries; }
    int CountryIndex() const { return m_countryIndex; }
    const std::string& Country() const { return m_country; }

    // The position of a host in the list (see FindServer), or -1.
    int Find(std::string_view host) const;
    // Appends a custom entry, its number one more than the custom count read afresh (which is
    // stored), and stores its values. Returns its position.
    int Add(const std::string& host, const std::string& format);
    // Gives the entry at `position` the format and stores the host and the format under the
    // entry's own values.
    void Modify(int position, const std::string& host, const std::string& format);
    // Removes the custom entry at `position`, moving the values of the later ones down one number
    // and storing the count one less; the values of the old last number stay, beyond the count.
    // False, with nothing changed, when no custom count is stored.
    bool Remove(int position);
    void SetCountry(const std::string& country);

    static constexpr const char* kMissingValue = "ERROR!";
    static constexpr const char* kBuiltInCountSetting = "SearchEngineCount";
    static constexpr const char* kCustomCountSetting = "CustomSearchEngineCount";
    static constexpr const char* kCountrySetting = "OLGAMirrorCountry";
    static constexpr const char* kDefaultCountry = "USA";

private:
    void Store(int position, const std::string& host, const std::string& format) const;

    std::vector<Entry> m_entries;
    int m_builtIn = 0;
    int m_custom = 0;
    std::vector<std::string> m_countries;
    int m_countryIndex = 0;
    std::string m_country;
};

} // namespace fw
