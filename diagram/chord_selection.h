#pragma once

#include "engine/song_analysis.h"

namespace fw {

class CChordShape;
struct ChordPlayback;

// The data side of showing a song's chord: what the song view and the command-line tool do alike
// when a chord becomes current. Highlighting the chord in the text and repainting the diagram are
// left to the caller, which does them when a function returns true.
//
// The caller holds the player lock around these calls while the player may be running.

// Makes the chord at the song's cursor current: computes its fingering from its name parts, bass
// and root into the shape, and writes its playback context: its duration, the texts of the strum
// and pick patterns in force at its start (empty when the song defines none of that name) and
// their names (only for a use that is in force, otherwise the names stay). False, with nothing
// changed, when the cursor is not on a chord.
bool SelectCurrentChord(const SongAnalysis& song, CChordShape& shape, ChordPlayback& playback);

// Move the cursor and select the chord there; false for a song without chords. Next goes from
// the last chord to the first and previous from the first to the last; previous with no chord
// selected yet goes to the last.
bool SelectFirstChord(SongAnalysis& song, CChordShape& shape, ChordPlayback& playback);
bool SelectNextChord(SongAnalysis& song, CChordShape& shape, ChordPlayback& playback);
bool SelectPreviousChord(SongAnalysis& song, CChordShape& shape, ChordPlayback& playback);

} // namespace fw
