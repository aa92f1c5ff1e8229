#pragma once

#include <string_view>

namespace fw::tool {

// Writes the bytes to standard output and flushes them. Throws Failure ("cannot write to standard
// output: ...") when they cannot all be written: a full disk, a closed pipe.
void WriteStandardOutput(std::string_view bytes);

} // namespace fw::tool
