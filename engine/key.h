#pragma once

#include "vocabulary.h"

#include <array>
#include <optional>
#include <string_view>

// The twelve keys, the guess of a song's key from its chords, and the three linked values of the
// key dialog: current key, new key and the semitones between them.
namespace fw {

// "C Major / A Minor" (0) to "B Major / G# Minor" (11).
std::string_view KeyName(int key);

// The key whose major chords the song has most often (cells p, p+12, p+24, p+36 for pitch class
// p); ties go to the lowest pitch class, and a song without major chords is in key 0.
int DetectKey(const std::array<int, kCellCount>& cellCounts);

// The key of a song for the key dialog: the key its {key: ...} line declares (KeyOfName of
// chord_numbers.h), else the key its chords suggest (DetectKey).
struct SongAnalysis;
int SongKey(const SongAnalysis& song);

class KeyChoice
{
public:
    int CurrentKey() const { return m_currentKey; }
    int NewKey() const { return m_newKey; }
    int Semitones() const { return m_semitones; }

    // After a song's key was detected: that key is current, and the new key is one above it.
    void AfterDetection(int detectedKey);
    // Semitones typed by the user: negative values are raised by 12 until they are not; values
    // of 12 or more are kept as entered.
    void SemitonesEntered(int semitones);
    void NewKeyChosen(int newKey);
    void CurrentKeyChosen(int currentKey);
    // After the song was transposed by `shift`: the new key becomes current and moves on by it.
    void AfterTransposition(int shift);

private:
    int m_currentKey = 0;
    int m_newKey = 0;
    int m_semitones = 0;
};

} // namespace fw
