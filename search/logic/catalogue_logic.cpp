/*
 * Finds entries in name and host lists and builds the setting names of an entry from its position.
 */
#include "search/logic/catalogue_logic.h"

#include "support/logic/ascii_case.h"

namespace fw {

int FindIgnoringCase(const std::vector<std::string>& list, std::string_view name)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (EqualsIgnoringCase(list[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

int FindServer(const std::vector<std::string>& hosts, std::string_view host)
{
    const std::size_t n = hosts.size();
    // With three hosts the order is 1, 2, 0, so a duplicate of the first entry further on wins. An
    // empty list skips the loop, and with it a division by zero.
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t i = k % n;
        if (EqualsIgnoringCase(hosts[i], host))
            return static_cast<int>(i);
    }
    return -1;
}

CatalogueValueNames BuiltInValueNames(int number)
{
    const std::string n = std::to_string(number);
    return {"SearchEngineServer" + n, "SearchEngineQueryFormat" + n};
}

CatalogueValueNames CustomValueNames(int number)
{
    const std::string n = std::to_string(number);
    return {"CustomSearchEngineServer" + n, "CustomSearchEngineQueryFormat" + n};
}

CatalogueValueNames CatalogueValueNamesAt(int position, int builtInCount)
{
    // Positions count from 0 and the names from 1: with 5 built-in entries, position 4 gives
    // SearchEngineServer5 and position 5 gives CustomSearchEngineServer1.
    return position < builtInCount ? BuiltInValueNames(position + 1)
                                   : CustomValueNames(position - builtInCount + 1);
}

} // namespace fw
