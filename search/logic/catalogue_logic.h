#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The rules of the search server catalogue: how an entry is found and under which settings an
// entry's values are kept.
namespace fw {

// The mirror countries of the chord archive, in the order the country list offers them.
inline constexpr std::array<const char*, 8> kMirrorCountries{"USA",   "USA-1",   "USA-2",  "USA-3",
                                                             "USA-4", "Holland", "Poland", "Croatia"};

// The position of `host` in the server list, compared without regard to case and looked for
// from the second entry to the end and then in the first; -1 when it is not there.
int FindServer(const std::vector<std::string>& hosts, std::string_view host);

// The position of `name` in a list, ignoring case; -1 when it is not there.
int FindIgnoringCase(const std::vector<std::string>& list, std::string_view name);

// The names of the two settings that hold the catalogue entry at `position` of the server list,
// where the first `builtInCount` entries are the built-in ones: "SearchEngineServer%d" and
// "SearchEngineQueryFormat%d" numbered position + 1, else "CustomSearchEngineServer%d" and
// "CustomSearchEngineQueryFormat%d" numbered position - builtInCount + 1.
struct CatalogueValueNames
{
    std::string server;
    std::string queryFormat;
};
CatalogueValueNames CatalogueValueNamesAt(int position, int builtInCount);
CatalogueValueNames BuiltInValueNames(int number);
CatalogueValueNames CustomValueNames(int number);

} // namespace fw
