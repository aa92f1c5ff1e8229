#pragma once

#include "search/logic/result_page.h"

#include <string>
#include <string_view>

namespace fw::tool {

// The bytes of a saved page, FILE or "-" for standard input, exactly as they are. Throws
// Failure when it cannot be read.
std::string ReadPage(std::string_view path);

// {"entries":[{"title":...,"link":...,"url":...,"scheme":...}],"extensionRule":...} for a parsed
// page: each entry's link as the parser gave it and its url and scheme as NormaliseLink makes
// them for `server`, with the link host names of the settings (read, never written). Text that
// is valid UTF-8 is written as such, other bytes as the Latin-1 characters of their numbers.
std::string ResultPageJson(const ResultPage& page, std::string_view server);

// A JSON string literal of `text`, UTF-8 when it is valid UTF-8.
void AppendJsonText(std::string& out, std::string_view text);

} // namespace fw::tool
