/*
 * Gathers a chord and its diagram options one argument at a time, then sets up a chord shape from
 * them. A command offers each argument to Read and handles the options Read declines. After the
 * last argument it calls MakeCurrent, which reports a missing or invalid chord. Values stay as the
 * user counts them until then.
 */
#include "chord_request.h"

#include "diagram/chord_playback.h"
#include "diagram/chord_selection.h"
#include "diagram/chord_shape.h"
#include "engine/song_analysis.h"
#include "option_values.h"

#include <string>

namespace fw::tool {

bool ChordRequest::Read(Args args, std::size_t& i)
{
    const std::string_view arg = args[i];
    if (arg == "--variation")
        m_variation = IntegerOption(arg, OptionValue(args, i), 1, CChordShape::kVariationCount);
    else if (arg == "--stretch")
        m_stretch = IntegerOption(arg, OptionValue(args, i), 3, 6);
    else if (arg == "--capo")
        m_capo = OptionValue(args, i);
    else if (arg == "--tuning")
        m_tuning = TuningOption(arg, OptionValue(args, i));
    else if (arg.size() > 1 && arg.front() == '-')
        return false;
    else if (m_haveName)
        throw UsageError(std::string(m_command) + ": unexpected argument '" + std::string(arg) + "'");
    else
        m_name = arg, m_haveName = true;
    return true;
}

void ChordRequest::MakeCurrent(CChordShape& shape) const
{
    if (!m_haveName)
        throw UsageError(std::string(m_command) + ": missing CHORD");
    // The one chord the name stands for, read as the song scan reads it in a song.
    SongAnalysis song = ScanSong(m_name);
    // The one chord has to span the whole name: for G7 that means start 0 and end 2.
    if (song.chords.size() != 1 || song.chords[0].start != 0 || song.chords[0].end != m_name.size())
        throw UsageError(std::string(m_command) + ": '" + std::string(m_name) + "' is not a chord");
    // The options count from 1 and from 3, the indexes from 0, so the defaults 4 and 4 become 3
    // and 1.
    shape.SetVariationIndex(m_variation - 1);
    shape.SetStretchIndex(m_stretch - 3);
    shape.SetBaseFretText(m_capo);
    shape.SetTuning(m_tuning);
    ChordPlayback playback;
    SelectFirstChord(song, shape, playback);
}

} // namespace fw::tool
