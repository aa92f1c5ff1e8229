/*
 * Keeps titles and links in two parallel vectors, so that one index names the same entry in both;
 * Restore pairs them again by that index.
 */
#include "search/logic/result_snapshot.h"

namespace fw {

int CResultSnapshot::Save(const std::vector<ResultListItem>& list)
{
    m_titles.clear();
    m_links.clear();
    int skipped = 0;
    for (const ResultListItem& item : list) {
        // The test comes before either push, so both vectors stay equally long.
        if (!item.link) {
            ++skipped;
            continue;
        }
        m_links.push_back(*item.link);
        m_titles.push_back(item.title);
    }
    return skipped;
}

std::vector<SearchResult> CResultSnapshot::Restore() const
{
    std::vector<SearchResult> entries;
    entries.reserve(m_titles.size());
    for (std::size_t i = 0; i < m_titles.size(); ++i)
        entries.push_back({m_titles[i], m_links[i]});
    return entries;
}

} // namespace fw
