#pragma once

#include "search/logic/result_page.h"

#include <optional>
#include <string>
#include <vector>

namespace fw {

// One entry of the result list as the window holds it: its text and, normally, its link.
struct ResultListItem
{
    std::string title;
    std::optional<std::string> link;
};

// The copy of the result list taken before a redirect answer replaces it, so that the list can
// come back once the redirected file has arrived.
class CResultSnapshot
{
public:
    // Replaces the copy with the list's entries in list order; an entry without a link is left
    // out. Returns how many were left out.
    int Save(const std::vector<ResultListItem>& list);
    // The saved entries in their saved order, each with its own copy of its link.
    std::vector<SearchResult> Restore() const;

    const std::vector<std::string>& Titles() const { return m_titles; }
    const std::vector<std::string>& Links() const { return m_links; }

private:
    std::vector<std::string> m_titles;
    std::vector<std::string> m_links;
};

} // namespace fw
