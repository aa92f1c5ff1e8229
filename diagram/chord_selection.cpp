/*
 * Makes one chord of an analysed song the current one, for the diagram and the player alike. The
 * first, next and previous functions only move the song's cursor, then SelectCurrentChord fills
 * the shape and the playback data from the chord there. No lock is taken here, so a caller that
 * shares the shape with a running player must hold the player lock.
 */
#include "chord_selection.h"

#include "chord_playback.h"
#include "chord_shape.h"

#include <string>

namespace fw {
namespace {

// Gives an empty text both when no use is in force and when the song defines no pattern of that
// name.
std::string PatternText(const PatternTable& table, const PatternUse* use)
{
    if (use == nullptr)
        return {};
    auto found = table.find(use->name);
    return found == table.end() ? std::string() : found->second;
}

} // namespace

bool SelectCurrentChord(const SongAnalysis& song, CChordShape& shape, ChordPlayback& playback)
{
    const int count = static_cast<int>(song.chords.size());
    // A cursor outside the list returns false before anything is written, so shape and playback
    // keep the previous chord.
    if (song.chordCursor < 0 || song.chordCursor >= count)
        return false;
    const ChordRecord& chord = song.chords[song.chordCursor];

    const PatternUse* strumUse = PatternUseInForce(song.strumUses, chord.start);
    const PatternUse* pickUse = PatternUseInForce(song.pickUses, chord.start);
    std::string strumText = PatternText(song.strumPatterns, strumUse);
    std::string pickText = PatternText(song.pickPatterns, pickUse);

    const NameParts parts = SplitChordName(chord.name);
    shape.Compute(parts.root, chord.bass, parts.suffix, chord.root);

    playback.duration = chord.duration;
    playback.strumPatternText = std::move(strumText);
    playback.pickPatternText = std::move(pickText);
    // Without a use in force the name stays as it was, although the text above has already been
    // replaced by an empty one.
    if (strumUse != nullptr)
        playback.strumPatternName = strumUse->name;
    if (pickUse != nullptr)
        playback.pickPatternName = pickUse->name;
    return true;
}

bool SelectFirstChord(SongAnalysis& song, CChordShape& shape, ChordPlayback& playback)
{
    if (song.chords.empty())
        return false;
    song.chordCursor = 0;
    return SelectCurrentChord(song, shape, playback);
}

bool SelectNextChord(SongAnalysis& song, CChordShape& shape, ChordPlayback& playback)
{
    const int count = static_cast<int>(song.chords.size());
    if (count == 0)
        return false;
    int next = song.chordCursor + 1;
    // Wraps past the end: with 3 chords, cursor 2 goes to 0. A cursor of -1 also goes to 0, the
    // first chord.
    song.chordCursor = next < 0 || next >= count ? 0 : next;
    return SelectCurrentChord(song, shape, playback);
}

bool SelectPreviousChord(SongAnalysis& song, CChordShape& shape, ChordPlayback& playback)
{
    const int count = static_cast<int>(song.chords.size());
    if (count == 0)
        return false;
    int previous = song.chordCursor - 1;
    // Wraps before the start: with 3 chords, cursor 0 goes to 2. A cursor left too far past the
    // end, such as 7, also lands on the last chord.
    song.chordCursor = previous < 0 || previous >= count ? count - 1 : previous;
    return SelectCurrentChord(song, shape, playback);
}

} // namespace fw
