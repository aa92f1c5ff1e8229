#pragma once

#include <string>

namespace fw {

// What the player needs of the current chord besides its fingering: written beside the chord
// shape whenever a chord of a song becomes current, read by the player's tick under the player
// lock.
struct ChordPlayback
{
    // 1 plus the number of marks after the chord; 0 until a chord was selected.
    int duration = 0;
    // The names of the strum and pick uses in force at the chord; a song without such uses leaves
    // the previous chord's names.
    std::string strumPatternName;
    std::string pickPatternName;
    // The texts the song defines for those names at the chord; empty when it defines none.
    std::string strumPatternText;
    std::string pickPatternText;

    bool operator==(const ChordPlayback&) const = default;
};

} // namespace fw
