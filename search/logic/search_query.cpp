/*
 * Builds a bare GET line from a format and the search words, and separately puts a CR before each
 * LF of an answer.
 */
#include "search/logic/search_query.h"

namespace fw {

std::string BuildQueryRequest(std::string_view searchText, std::string_view queryFormat)
{
    std::string words(searchText);
    for (char& c : words) {
        if (c == ' ')
            c = '+';
    }
    if (words.empty())
        words = kDefaultSearchWords;

    std::string request = "GET ";
    bool wordsPlaced = false;
    // "/f?q=%s&r=5%%" with "let it" gives "GET /f?q=let+it&r=5%"; a second "%s" or a lone "%" is
    // copied as written.
    for (std::size_t i = 0; i < queryFormat.size(); ++i) {
        const char c = queryFormat[i];
        const char following = i + 1 < queryFormat.size() ? queryFormat[i + 1] : '\0';
        if (c == '%' && following == '%') {
            request += '%';
            ++i;
        } else if (c == '%' && following == 's' && !wordsPlaced) {
            request += words;
            wordsPlaced = true;
            ++i;
        } else {
            request += c;
        }
    }
    request += '\n';
    return request;
}

std::string ToCrLf(std::string_view answer)
{
    std::string text;
    // Room for one CR per 32 bytes: 3200 bytes reserve 3300, and shorter lines merely make the
    // string grow.
    text.reserve(answer.size() + answer.size() / 32);
    for (char c : answer) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

} // namespace fw
