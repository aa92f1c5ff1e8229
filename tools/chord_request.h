#pragma once

#include "command.h"
#include "engine/tuning.h"

#include <cstddef>
#include <string_view>

namespace fw {
class CChordShape;
}

namespace fw::tool {

// A chord named on the command line, with the chord diagram's choices:
// CHORD [--variation 1..12] [--stretch 3..6] [--capo TEXT] [--tuning TUNING].
class ChordRequest
{
public:
    explicit ChordRequest(std::string_view command) : m_command(command) {}

    // Takes args[i] when it is the chord or one of the four options (moving i past an option's
    // value); false for any other option, which the command reads itself.
    bool Read(Args args, std::size_t& i);

    // Makes the chord current in `shape` as the song view makes a song's chord current. Throws
    // UsageError when no chord was named or the name is not exactly one chord.
    void MakeCurrent(CChordShape& shape) const;

private:
    std::string_view m_command;
    std::string_view m_name;
    bool m_haveName = false;
    int m_variation = 4;
    int m_stretch = 4;
    std::string_view m_capo = "Open";
    Tuning m_tuning = StandardTuning();
};

} // namespace fw::tool
