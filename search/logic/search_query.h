#pragma once

#include <string>
#include <string_view>

// The query sent to a search host, and the answer's line ends as the result-page parser takes them.
namespace fw {

// "GET " + the format with its first "%s" replaced by the words + "\n". The words are the search
// text with every space made "+" ("Life" when that is empty); nothing else is escaped. In the
// format "%%" stands for "%", the first "%s" for the words, and everything else (a later "%s"
// too) for itself. A format without "%s" gives a request without the words.
std::string BuildQueryRequest(std::string_view searchText, std::string_view queryFormat);

// An answer as the search window takes it: every "\n" made "\r\n", so a "\r\n" that is already
// there becomes "\r\r\n".
std::string ToCrLf(std::string_view answer);

// The words an empty search text stands for.
inline constexpr const char* kDefaultSearchWords = "Life";

} // namespace fw
