#pragma once

#include <string_view>

namespace fw {

// Whether two texts are equal when ASCII letters are compared without regard to case (every
// other byte as it is): the one comparison of host names, schemes, setting names and captions.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Whether `text` begins with `prefix`, compared as EqualsIgnoringCase compares.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

} // namespace fw
