#pragma once

#include "engine/tuning.h"

#include <array>
#include <string>
#include <string_view>

namespace fw {

// The application's current chord: the fingering of a chord on a six-string guitar, found by a
// deterministic walk over strings, frets and chord tones that the variation and stretch settings
// steer, on the open strings of the tuning (standard tuning unless told otherwise). Plain data and
// logic; the drawing lives with the diagram window and the playback context beside the shape
// (ChordPlayback). Strings are indexed 0 (the low string, low E in standard tuning) to 5 (the high
// string) everywhere.
//
// Not thread-safe on its own: the player lock serialises Compute and the chord selection with the
// player's reads of the notes, the bass note and the duration.
class CChordShape
{
public:
    static constexpr int kStringCount = 6;
    // Standard tuning's open strings, in semitones above the C that the player sounds as MIDI
    // note 48.
    static constexpr std::array<int, kStringCount> kOpenStringPitches{4, 9, 14, 19, 23, 28};
    static constexpr std::string_view kUnplayedLabel = "X ";
    static constexpr std::string_view kOpenFretLabel = "Open";
    static constexpr int kVariationCount = 12;
    static constexpr int kStretchCount = 4;
    // The frets a guitar has above the nut: the base fret stays from 0 to this.
    static constexpr int kHighestBaseFret = 24;

    // Computes the fingering of a chord with the stored stretch, variation and base fret and
    // returns its title (root name followed by type). An empty bass name means the root. Writes
    // the string notes, labels and bass note and stores the four inputs; the stretch and
    // variation indexes are left as they were.
    std::string Compute(std::string_view rootName, std::string_view bassName, std::string_view type,
                        int rootPitchClass);
    // Compute with the inputs of the last computation.
    std::string Recompute();

    // Lowest fret of the search window, and the fret label that shows it; does not recompute. A
    // fret below 0 is taken as 0 and one above kHighestBaseFret as that fret.
    void SetBaseFret(int fret);
    // SetBaseFret of the leading integer of a capo text; "Open" and other words count as 0.
    void SetBaseFretText(std::string_view text);

    // The row of the diagram at which a string is fingered, counted in frets above the base fret:
    // 0 at the nut for a string that is not played, open, or fingered at the base fret itself.
    // The sounding note lies within the octave above the open string, so the fret it names is
    // taken within the octave above the base fret, as the search found it: from 0 to the stretch.
    int FretRow(int string) const;

    // The open strings the search walks on; the next computation uses them. Standard tuning
    // until set.
    void SetTuning(const Tuning& tuning) { m_tuning = tuning; }
    const Tuning& GetTuning() const { return m_tuning; }
    // The pitches of the open strings, as the string notes count them.
    const std::array<int, kStringCount>& OpenStringPitches() const { return m_tuning.openPitches; }
    // Whether a string sounds in the fingering. A tuning with a low B or B flat string has open
    // pitches below 0, so a played note may be negative too: this, not the sign of the note,
    // tells whether the string is played.
    bool IsStringPlayed(int string) const { return (m_played >> string & 1u) != 0; }

    int StretchIndex() const { return m_stretchIndex; }
    void SetStretchIndex(int index) { m_stretchIndex = index; }
    int VariationIndex() const { return m_variationIndex; }
    void SetVariationIndex(int index) { m_variationIndex = index; }

    int BaseFret() const { return m_baseFret; }
    const std::string& FretLabel() const { return m_fretLabel; }
    // Semitones above the C that the player sounds as MIDI note 36; negative means none.
    int BassNote() const { return m_bassNote; }
    // Per string, semitones above the C of MIDI note 48, within the octave above the open string;
    // -1 for a string that is not played (IsStringPlayed).
    const std::array<int, kStringCount>& StringNotes() const { return m_stringNotes; }
    // Two-character note names of the string notes, "X " for a string that is not played.
    const std::array<std::string, kStringCount>& StringLabels() const { return m_stringLabels; }
    const std::string& BassName() const { return m_bassName; }
    const std::string& RootName() const { return m_rootName; }
    const std::string& Type() const { return m_type; }
    int RootPitchClass() const { return m_rootPitchClass; }
    const std::string& Title() const { return m_title; }

    // Frets a stretch index stands for: 0..3 give 3..6; any other value is a fret count itself.
    static int FretCountOfStretch(int stretchIndex);
    // Semitones above the root of the tones of a chord type, as a 12-bit set (bit n for n
    // semitones). Exact and case-sensitive; an unknown type is the major triad.
    static unsigned ChordToneSet(std::string_view type);
    // The walk parameters of a variation index: string step, base step budget, pitch step.
    struct VariationParameters
    {
        int stringStep;
        int baseBudget;
        int pitchStep;
        bool operator==(const VariationParameters&) const = default;
    };
    static VariationParameters ParametersOfVariation(int variationIndex);
    // Inner steps the first pass of a computation may take: base budget plus the fret count.
    static int FirstPassBudget(int stretchIndex, int variationIndex);
    // The bass pitch of a bass name: its first occurrence in the sharp and then the alternate
    // major row, else the string label that matches it (ignoring case) from string 5 down to 1,
    // else string 0, the last two an octave down.
    int BassNoteOf(std::string_view bassName) const;

private:
    int m_stretchIndex = 0;
    int m_variationIndex = 0;
    int m_baseFret = 0;
    std::string m_fretLabel{kOpenFretLabel};
    int m_bassNote = 0;
    std::array<int, kStringCount> m_stringNotes{};
    std::array<std::string, kStringCount> m_stringLabels{"X ", "X ", "X ", "X ", "X ", "X "};
    std::string m_bassName = "C";
    std::string m_rootName = "C";
    std::string m_type = "maj";
    int m_rootPitchClass = 0;
    std::string m_title;
    Tuning m_tuning = StandardTuning();
    // Bit k for a string k that sounds; the zero notes of a shape not computed yet count as played.
    unsigned m_played = (1u << kStringCount) - 1;
};

} // namespace fw
