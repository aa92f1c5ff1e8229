#pragma once

#include <string>
#include <string_view>

namespace fw::tool {

// The song text of a file ("-" is standard input) as the song view holds it: the file's bytes
// with every carriage return that no line feed follows turned into CR LF. Throws Failure when
// the file cannot be read.
std::string ReadSongText(std::string_view path);

// CR not followed by LF becomes CR LF; everything else stays as it is.
std::string CompleteLoneCarriageReturns(std::string text);

} // namespace fw::tool
