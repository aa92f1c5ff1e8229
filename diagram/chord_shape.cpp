#include "chord_shape.h"

#include "engine/directives.h"
#include "engine/vocabulary.h"
#include "support/logic/ascii_case.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace fw {
namespace {

// Bounds of the walk. A search runs passes while fewer than kPassLimit have gone since it began
// or last moved on to another variation; once every string is placed, or after kLastPlainPass
// passes, it checks the chord tones placed and moves on when they are not the chord's. After
// kMaxVariationAdvances such moves it ends. Within a pass it skips at most kMaxDegreeSkips tones
// that are not in the chord, and moves at most kMaxStringMoves strings past placed ones.
constexpr int kPassLimit = 31;
constexpr int kLastPlainPass = 29;
constexpr int kMaxVariationAdvances = 11;
constexpr int kMaxDegreeSkips = 13;
constexpr int kMaxStringMoves = 7;

// Roots whose chords are spelled with flats (Eb and Bb); all others use sharps.
constexpr bool IsFlatSpelledRoot(int rootPitchClass)
{
    return rootPitchClass == 3 || rootPitchClass == 10;
}

constexpr std::array<std::string_view, 12> kSharpNames{"C ", "C#", "D ", "D#", "E ", "F ",
                                                       "F#", "G ", "G#", "A ", "A#", "B "};
constexpr std::array<std::string_view, 12> kFlatNames{"C ", "Db", "D ", "Eb", "E ", "F ",
                                                      "Gb", "G ", "Ab", "A ", "Bb", "B "};

constexpr unsigned Tones(std::initializer_list<int> semitones)
{
    unsigned set = 0;
    for (int s : semitones)
        set |= 1u << s;
    return set;
}

struct TypeTones
{
    std::string_view type;
    unsigned tones;
};

constexpr TypeTones kTypeTable[] = {
    {"maj", Tones({0, 4, 7})},
    {"", Tones({0, 4, 7})},
    {"min", Tones({0, 3, 7})},
    {"m", Tones({0, 3, 7})},
    {"7th", Tones({0, 4, 7, 10})},
    {"7", Tones({0, 4, 7, 10})},
    {"m7", Tones({0, 3, 7, 10})},
    {"min7", Tones({0, 3, 7, 10})},
    {"maj7", Tones({0, 4, 7, 11})},
    {"6th", Tones({0, 4, 7, 9})},
    {"6", Tones({0, 4, 7, 9})},
    {"m6th", Tones({0, 3, 7, 9})},
    {"min6", Tones({0, 3, 7, 9})},
    {"aug", Tones({0, 4, 8})},
    {"aug5", Tones({0, 4, 8})},
    {"dim", Tones({0, 3, 6, 9})},
    {"dim5", Tones({0, 3, 6, 9})},
    {"sus4", Tones({0, 5, 7})},
    {"s4", Tones({0, 5, 7})},
    {"4", Tones({0, 5, 7})},
    {"7sus4", Tones({0, 5, 7, 10})},
    {"7s4", Tones({0, 5, 7, 10})},
    {"47", Tones({0, 5, 7, 10})},
    {"74", Tones({0, 5, 7, 10})},
    // "maj9" deliberately keeps the minor seventh, as the chord charts this reads expect.
    {"9th", Tones({0, 2, 4, 7, 10})},
    {"maj9", Tones({0, 2, 4, 7, 10})},
    {"9", Tones({0, 2, 4, 7, 10})},
    {"m9th", Tones({0, 2, 3, 7, 10})},
    {"min9", Tones({0, 2, 3, 7, 10})},
    {"add9", Tones({0, 2, 4, 7})},
    {"2", Tones({0, 2, 4, 7})},
    {"s2", Tones({0, 2, 4, 7})},
    {"sus2", Tones({0, 2, 4, 7})},
    {"add2", Tones({0, 2, 4, 7})},
    {"s9", Tones({0, 2, 4, 7})},
    {"sus9", Tones({0, 2, 4, 7})},
    {"11th", Tones({0, 2, 5, 7, 10})},
    {"11", Tones({0, 2, 5, 7, 10})},
    {"13th", Tones({0, 2, 4, 9, 10})},
    {"13", Tones({0, 2, 4, 9, 10})},
    {"6/9", Tones({0, 2, 4, 7, 9})},
    {"69", Tones({0, 2, 4, 7, 9})},
    {"b5", Tones({0, 4, 6})},
    {"7#9", Tones({0, 3, 4, 10})},
    {"m7b5", Tones({0, 3, 6, 10})},
};

constexpr CChordShape::VariationParameters kVariations[CChordShape::kVariationCount] = {
    {1, 3, 1},  {1, 3, 7},  {1, 3, 11},  {5, 3, 1},  {5, 3, 7},  {5, 3, 11},
    {1, 45, 1}, {1, 45, 7}, {1, 45, 11}, {5, 45, 1}, {5, 45, 7}, {5, 45, 11},
};

// The remainder in 0..11, also for a negative number.
constexpr int Mod12(int n)
{
    int r = n % 12;
    return r < 0 ? r + 12 : r;
}

// A note row of 4-character cells laid out twice, as the bass lookup searches it.
std::string Doubled(std::string_view row)
{
    std::string twice(row);
    twice += row;
    return twice;
}

std::string_view TrimTrailingBlanks(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

int CChordShape::FretCountOfStretch(int stretchIndex)
{
    return stretchIndex >= 0 && stretchIndex < kStretchCount ? stretchIndex + 3 : stretchIndex;
}

unsigned CChordShape::ChordToneSet(std::string_view type)
{
    for (const TypeTones& entry : kTypeTable)
        if (entry.type == type)
            return entry.tones;
    return Tones({0, 4, 7});
}

CChordShape::VariationParameters CChordShape::ParametersOfVariation(int variationIndex)
{
    if (variationIndex >= 0 && variationIndex < kVariationCount)
        return kVariations[variationIndex];
    return {1, 1, 1};
}

int CChordShape::FirstPassBudget(int stretchIndex, int variationIndex)
{
    return ParametersOfVariation(variationIndex).baseBudget + FretCountOfStretch(stretchIndex);
}

int CChordShape::BassNoteOf(std::string_view bassName) const
{
    static const std::string sharpRow = Doubled(kSharpMajorRow);
    static const std::string alternateRow = Doubled(kAlternateMajorRow);
    for (const std::string* row : {&sharpRow, &alternateRow}) {
        std::size_t at = row->find(bassName);
        if (at != std::string::npos)
            return static_cast<int>(at / kCellWidth);
    }
    for (int k = kStringCount - 1; k >= 1; --k)
        if (EqualsIgnoringCase(bassName, TrimTrailingBlanks(m_stringLabels[k])))
            return m_stringNotes[k] - 12;
    return m_stringNotes[0] - 12;
}

std::string CChordShape::Compute(std::string_view rootName, std::string_view bassName, std::string_view type,
                                 int rootPitchClass)
{
    // Copies first: the inputs may be views of the stored names.
    std::string root(rootName);
    std::string bass(bassName.empty() ? rootName : bassName);
    std::string chordType(type);

    m_stringNotes.fill(-1);
    m_stringLabels.fill(std::string(kUnplayedLabel));
    m_played = 0;
    const std::array<int, kStringCount>& openPitches = m_tuning.openPitches;
    const unsigned tones = ChordToneSet(chordType);
    const auto& names = IsFlatSpelledRoot(rootPitchClass) ? kFlatNames : kSharpNames;
    const int baseFret = Mod12(m_baseFret);

    const int stretch = FretCountOfStretch(m_stretchIndex);
    int variation = m_variationIndex;
    VariationParameters params = ParametersOfVariation(variation);
    int budget = FirstPassBudget(m_stretchIndex, variation);
    int pc = Mod12(rootPitchClass - params.pitchStep);
    int degree = Mod12(-params.pitchStep);
    int s = 0;
    int f = 0;
    int advances = 0;
    std::array<bool, kStringCount> done{};
    int doneCount = 0;
    unsigned used = 0;
    auto inSet = [&](int d) { return (tones >> d & 1u) != 0; };
    auto stepPitch = [&](int n) {
        return n + params.pitchStep < 12 ? n + params.pitchStep : n + params.pitchStep - 12;
    };
    auto stepString = [&](int k) {
        return k + params.stringStep < kStringCount ? k + params.stringStep
                                                    : k + params.stringStep - kStringCount;
    };

    // For each target pitch class, the fret offset (0..11) at which each string gives it, and the
    // strings that give it on the first visit from offset 0.
    const int fullVisit = std::max(1, stretch + 1);
    std::array<std::array<int, kStringCount>, 12> offsetOf{};
    std::array<unsigned, 12> fromZero{};
    for (int target = 0; target < 12; ++target)
        for (int k = 0; k < kStringCount; ++k) {
            offsetOf[target][k] = Mod12(target - openPitches[k] - baseFret);
            if (offsetOf[target][k] < fullVisit)
                fromZero[target] |= 1u << k;
        }
    unsigned openStrings = (1u << kStringCount) - 1;

    // The walk goes one inner step at a time: move on to the next string once the fret offset has
    // passed the stretch, skip strings already placed, place a note where the string's fret gives
    // the target pitch class. Within a pass the target stays the same after the first step, so the
    // steps spent on one string are taken together: each string has at most one matching fret
    // offset in every twelve. A pass in which no open string can match only moves the walk on, and
    // that is worked out in one go.
    bool endAfterPass = false;
    for (int pass = 0; pass < kPassLimit;) {
        if (doneCount == kStringCount || pass > kLastPlainPass) {
            if (used != tones) {
                used = 0;
                if (++variation > kVariationCount - 1 || variation < 0)
                    variation = 0;
                ++advances;
                params = ParametersOfVariation(variation);
                budget = params.baseBudget;
                pass = 0;
                if (advances > kMaxVariationAdvances)
                    endAfterPass = true;
            }
        }
        pc = stepPitch(pc);
        degree = stepPitch(degree);
        if (budget > 0) {
            for (int k = 0; k < kMaxDegreeSkips && !inSet(degree); ++k) {
                pc = stepPitch(pc);
                degree = stepPitch(degree);
            }
        }
        const bool anyFromZero = (fromZero[pc] & openStrings) != 0;

        for (int remaining = budget; remaining > 0;) {
            if (f > stretch) {
                s = stepString(s);
                f = 0;
            }
            if (done[s]) {
                for (int move = 0; move < kMaxStringMoves && done[s]; ++move)
                    s = stepString(s);
                if (done[s]) {
                    // Every string is placed: the rest of this pass changes nothing that counts.
                    endAfterPass = true;
                    break;
                }
            }
            // Steps on this string before the offset passes the stretch (the first step is taken
            // even when the stretch is below zero), and the step on which it would match.
            const int steps = std::max(1, stretch - f + 1);
            const int match = Mod12(offsetOf[pc][s] - f);
            if (match < steps && match < remaining) {
                // The pitch of the pitch class in the octave above the open string.
                m_stringNotes[s] = openPitches[s] + Mod12(pc - openPitches[s]);
                m_played |= 1u << s;
                m_stringLabels[s] = std::string(names[pc]);
                done[s] = true;
                openStrings &= ~(1u << s);
                ++doneCount;
                used |= 1u << degree;
                f += match + 2;
                break;
            }
            const int taken = std::min(steps, remaining);
            f += taken;
            remaining -= taken;
            if (!anyFromZero && remaining > 0) {
                // Whole visits of fullVisit steps each to the open strings in turn, placing nothing.
                // The open strings come round in a fixed cycle, so only the visits beyond whole
                // rounds move the walk to another string.
                const int visits = (remaining + fullVisit - 1) / fullVisit;
                const int rest = remaining % fullVisit;
                for (int k = visits % (kStringCount - doneCount); k > 0; --k) {
                    s = stepString(s);
                    while (done[s])
                        s = stepString(s);
                }
                f = rest > 0 ? rest : fullVisit;
                break;
            }
        }
        ++pass;
        if (endAfterPass)
            break;
    }

    m_bassNote = BassNoteOf(bass);
    m_bassName = std::move(bass);
    m_rootName = std::move(root);
    m_type = std::move(chordType);
    m_rootPitchClass = rootPitchClass;
    m_title = m_rootName + m_type;
    return m_title;
}

std::string CChordShape::Recompute()
{
    return Compute(std::string(m_rootName), std::string(m_bassName), std::string(m_type), m_rootPitchClass);
}

void CChordShape::SetBaseFret(int fret)
{
    // A capo text can hold any number; a guitar has no fret below the nut or beyond its neck.
    fret = std::clamp(fret, 0, kHighestBaseFret);
    m_baseFret = fret;
    if (fret == 0) {
        m_fretLabel = kOpenFretLabel;
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%d fr", fret);
        m_fretLabel = text;
    }
}

void CChordShape::SetBaseFretText(std::string_view text)
{
    SetBaseFret(LeadingInteger(text));
}

int CChordShape::FretRow(int string) const
{
    if (!IsStringPlayed(string))
        return 0;
    const auto k = static_cast<std::size_t>(string);
    return Mod12(m_stringNotes[k] - m_tuning.openPitches[k] - m_baseFret);
}

} // namespace fw
