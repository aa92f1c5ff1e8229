/*
 * Holds the list of search servers in memory and writes changes through to the settings. Load
 * fills the list from numbered settings values, so the position of an entry also gives the names
 * of its values. Find supplies the position that Modify and Remove work on, and Store turns a
 * position back into names. Load has to run first, since until then the list is empty and both
 * counts are zero.
 */
#include "search_catalogue.h"

#include "engine/directives.h"
#include "search/logic/catalogue_logic.h"
#include "support/settings_store.h"

#include <algorithm>

namespace fw {
namespace {

std::string ValueOr(const std::string& name, const char* fallback)
{
    std::string value;
    return GetRegistryString(kProductKey, name, value) ? value : fallback;
}

int Count(const char* name)
{
    // A count that is not set reads as 0, so the matching loop in Load adds nothing.
    std::string value;
    return GetRegistryString(kProductKey, name, value) ? LeadingInteger(value) : 0;
}

} // namespace

void CSearchCatalogue::Load()
{
    if (!GetRegistryString(kProductKey, kCountrySetting, m_country)) {
        m_country = kDefaultCountry;
        SetRegistryString(kProductKey, kCountrySetting, m_country);
    }
    m_countries.assign(kMirrorCountries.begin(), kMirrorCountries.end());
    m_countryIndex = FindIgnoringCase(m_countries, m_country);
    // A stored country outside the eight known ones is appended and gets index 8, so the index has
    // a row to point at.
    if (m_countryIndex < 0) {
        m_countries.push_back(m_country);
        m_countryIndex = static_cast<int>(m_countries.size()) - 1;
    }

    m_builtIn = Count(kBuiltInCountSetting);
    m_custom = Count(kCustomCountSetting);
    m_entries.clear();
    // Value names count from 1 and positions from 0: with 5 built-in entries, custom entry 1 sits
    // at position 5.
    for (int n = 1; n <= m_builtIn; ++n) {
        const CatalogueValueNames names = BuiltInValueNames(n);
        m_entries.push_back(
            {ValueOr(names.server, kMissingValue), ValueOr(names.queryFormat, kMissingValue)});
    }
    for (int m = 1; m <= m_custom; ++m) {
        const CatalogueValueNames names = CustomValueNames(m);
        m_entries.push_back(
            {ValueOr(names.server, kMissingValue), ValueOr(names.queryFormat, kMissingValue)});
    }
}

int CSearchCatalogue::Find(std::string_view host) const
{
    std::vector<std::string> hosts;
    hosts.reserve(m_entries.size());
    // Gathered in list order, so that the index FindServer works out is the entry's position.
    for (const Entry& entry : m_entries)
        hosts.push_back(entry.host);
    return FindServer(hosts, host);
}

void CSearchCatalogue::Store(int position, const std::string& host, const std::string& format) const
{
    // A built-in count below zero counts no entries.
    const CatalogueValueNames names = CatalogueValueNamesAt(position, std::max(0, m_builtIn));
    SetRegistryString(kProductKey, names.server, host);
    SetRegistryString(kProductKey, names.queryFormat, format);
}

int CSearchCatalogue::Add(const std::string& host, const std::string& format)
{
    m_custom = Count(kCustomCountSetting) + 1;
    SetRegistryString(kProductKey, kCustomCountSetting, std::to_string(m_custom));
    m_entries.push_back({host, format});
    const int position = static_cast<int>(m_entries.size()) - 1;
    Store(position, host, format);
    return position;
}

void CSearchCatalogue::Modify(int position, const std::string& host, const std::string& format)
{
    // The position is used unchecked and has to lie in the list, as one found by Find does.
    m_entries[static_cast<std::size_t>(position)].format = format;
    Store(position, host, format);
}

bool CSearchCatalogue::Remove(int position)
{
    std::string text;
    if (!GetRegistryString(kProductKey, kCustomCountSetting, text))
        return false;
    const int count = LeadingInteger(text);
    m_entries.erase(m_entries.begin() + position);
    // The loop starts at the removed entry's custom number. With 5 built-in entries, position 6 is
    // custom entry 2, and a count of 4 copies 3 to 2, then 4 to 3. Going upwards reads each value
    // before it is overwritten.
    for (int j = position - std::max(0, m_builtIn) + 1; j <= count - 1; ++j) {
        const CatalogueValueNames from = CustomValueNames(j + 1);
        const CatalogueValueNames to = CustomValueNames(j);
        // A value that is not set is copied as the empty text, which reads as not set.
        std::string value;
        GetRegistryString(kProductKey, from.server, value);
        SetRegistryString(kProductKey, to.server, value);
        GetRegistryString(kProductKey, from.queryFormat, value);
        SetRegistryString(kProductKey, to.queryFormat, value);
    }
    m_custom = count - 1;
    SetRegistryString(kProductKey, kCustomCountSetting, std::to_string(m_custom));
    return true;
}

void CSearchCatalogue::SetCountry(const std::string& country)
{
    m_country = country;
    SetRegistryString(kProductKey, kCountrySetting, country);
}

} // namespace fw
