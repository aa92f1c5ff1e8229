#pragma once

#include <string>
#include <string_view>

namespace fw::tool {

// Appends `text` to `out` as a JSON string literal. Song text is 8-bit, so bytes of 0x80 and
// above are written as the Latin-1 characters of the same number.
void AppendJsonString(std::string& out, std::string_view text);

} // namespace fw::tool
