#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace fw {

// The capital A's that Mask Lone A's asks about, as offsets into the text in order. An A is lone
// when the bytes before and after it both end words (IsWordEnd; the end of the text counts as a
// blank). The search for each A starts just after the previous one, and an A in the first place
// searched is passed over: the first byte of the text, or the byte right after the previous A.
// Replacing any of these A's by a byte of its own leaves the others where they are. The A's of a
// song's title and ChordPro directive lines are no chords, so none of them is asked about.
std::vector<std::size_t> LoneAOffsets(std::string_view text);

} // namespace fw
