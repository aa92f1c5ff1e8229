/*
 * Finds a song's key, declared or else counted from its major chords, and keeps the key dialog's
 * current key, new key and semitones in step. Keys are held as 0 to 11. The KeyChoice methods take
 * one changed value and derive others from it.
 */
#include "key.h"

#include "chord_numbers.h"
#include "song_analysis.h"

namespace fw {
namespace {

constexpr std::array<std::string_view, 12> kKeyNames{
    "C Major / A Minor",  "Db Major / Bb Minor", "D Major / B Minor",   "Eb Major / C Minor",
    "E Major / C# Minor", "F Major / D Minor",   "F# Major / D# Minor", "G Major / E Minor",
    "Ab Major / F Minor", "A Major / F# Minor",  "Bb Major / G Minor",  "B Major / G# Minor",
};

// The % operator keeps the dividend's sign, so 12 is added before the second one: -1 stays -1,
// then becomes 11.
int Wrap(int key)
{
    return ((key % 12) + 12) % 12;
}

} // namespace

std::string_view KeyName(int key)
{
    return kKeyNames[Wrap(key)];
}

int DetectKey(const std::array<int, kCellCount>& cellCounts)
{
    int best = 0;
    long long bestCount = 0;
    for (int p = 0; p < 12; ++p) {
        const long long count = static_cast<long long>(cellCounts[p]) + cellCounts[p + 12] +
                                cellCounts[p + 24] + cellCounts[p + 36];
        if (count > bestCount) {
            best = p;
            bestCount = count;
        }
    }
    return best;
}

void KeyChoice::AfterDetection(int detectedKey)
{
    m_currentKey = Wrap(detectedKey);
    m_newKey = (m_currentKey + 1) % 12;
    m_semitones = 1;
}

void KeyChoice::SemitonesEntered(int semitones)
{
    // Raising by 12 until not negative is the same as one step of modular arithmetic.
    if (semitones < 0)
        semitones = Wrap(semitones);
    // The count is kept whole while the key moves by its remainder: from key 9, 14 semitones give
    // key 11.
    m_semitones = semitones;
    m_newKey = Wrap(m_currentKey + semitones % 12);
}

void KeyChoice::NewKeyChosen(int newKey)
{
    m_newKey = Wrap(newKey);
    // Adding 24 keeps the sum positive: from key 9 to key 2 gives 17, so 5 semitones.
    m_semitones = (m_newKey - m_currentKey + 24) % 12;
}

void KeyChoice::CurrentKeyChosen(int currentKey)
{
    m_currentKey = Wrap(currentKey);
    m_newKey = Wrap(m_currentKey + m_semitones % 12);
}

void KeyChoice::AfterTransposition(int shift)
{
    // Must come first, as the next line overwrites m_newKey.
    m_currentKey = m_newKey;
    m_newKey = Wrap(m_newKey + NormalizeShift(shift));
}

int SongKey(const SongAnalysis& song)
{
    if (const std::optional<int> declared = KeyOfName(song.declaredKey))
        return *declared;
    return DetectKey(song.cellCounts);
}

} // namespace fw
