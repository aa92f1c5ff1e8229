#pragma once

#include "chord_text.h"
#include "record_storage.h"

#include <cstddef>
#include <vector>

namespace fw {

// One chord found in a song, in text order. Compact (48 bytes, short names held in place), since
// a songbook holds hundreds of thousands of them.
struct ChordRecord
{
    ChordText name;        // the word as written, every "min" replaced by "m" (Am7, C#m, Bbsus4)
    ChordText bass;        // the bass note after a slash (G for C/G), empty when there is none
    std::size_t start = 0; // offset of the word's first character in the song text
    std::size_t end = 0;   // offset just after the chord, after the bass note when there is one
    int root = 0;          // pitch class of the root, 0 (C) to 11 (B)
    int duration = 1;      // length in units, at least 1: one more than the run of marks after it
    bool minor = false;    // the root part was found among the minor cells

    bool operator==(const ChordRecord&) const = default;
};

// A song's chords in text order. Its storage outlives the list: a list that goes leaves its block
// for the next one of about its size, so that a fresh scan of a large song writes into pages it
// already has.
using ChordList = std::vector<ChordRecord, RecordAllocator<ChordRecord>>;

} // namespace fw
