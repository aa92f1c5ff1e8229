/*
 * Builds song text that is the same on every call with the same size. Songbook draws chords and
 * words from two fixed tables through a Generator seeded with a constant. Each draw advances the
 * one shared state, so adding, removing or reordering a draw changes all random text after it, and
 * timings taken before and after are then no longer for the same input.
 */
#pragma once

// Songbooks made up for the benchmarks: chord lines over lyric lines, slash chords, marks,
// directive lines and CR LF line ends, as chord files are written, one chord every 19 bytes.
#include <array>
#include <cstdint>
#include <string>

namespace fw::bench {

class Generator
{
public:
    explicit Generator(std::uint64_t seed) : m_state(seed) {}
    // Returns a number from 0 to n - 1; n must not be 0. The state wraps modulo 2^64, and the
    // shift drops its low 33 bits, since the low bits of such a generator repeat after short
    // periods.
    std::size_t Below(std::size_t n)
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>(m_state >> 33) % n;
    }
    template <typename T, std::size_t N> const T& Pick(const std::array<T, N>& items)
    {
        return items[Below(N)];
    }

private:
    std::uint64_t m_state;
};

inline constexpr std::array<const char*, 24> kChords{
    "C",   "G",     "Am",  "F",     "D/F#", "Em7",  "Bb",  "Dsus4", "A7", "C/G", "E",    "Bm",
    "F#m", "Gmaj7", "Ebm", "Cadd9", "D.",   "G///", "Am7", "C/G..", "Db", "B7",  "Amin", "E7sus4"};
inline constexpr std::array<const char*, 32> kWords{
    "the",   "road", "is",    "long",    "and",     "I",       "walk", "alone", "A",     "man",   "said",
    "under", "blue", "skies", "Bad",     "news",    "travels", "fast", "Dad",   "sings", "every", "night",
    "we",    "were", "young", "strings", "ringing", "out",     "As",   "time",  "goes",  "by,"};

inline std::string Songbook(std::size_t bytes)
{
    Generator random(2026);
    std::string text;
    text.reserve(bytes + 256);
    // The size is checked only before a header and before a verse, so the text ends on a whole
    // block, usually somewhat past `bytes`. A size of 0 gives an empty text.
    while (text.size() < bytes) {
        text += "Tempo : 96 bpm\r\nStrumVerse : X/X/X/X/XX/X/XX/\r\nCapo: 2\r\n\r\n[StrumVerse]\r\n";
        for (int verse = 0; verse < 4 && text.size() < bytes; ++verse) {
            for (int line = 0; line < 4; ++line) {
                for (int i = 0; i < 4; ++i) {
                    text += random.Pick(kChords);
                    // Two to nine spaces, so neighbouring chords never run together.
                    text.append(2 + random.Below(8), ' ');
                }
                text += "\r\n";
                // The word count, 6 to 10, is drawn once in the initializer; drawing it in the
                // condition would use up a number at every word.
                for (int i = 0, n = 6 + static_cast<int>(random.Below(5)); i < n; ++i) {
                    text += random.Pick(kWords);
                    text += ' ';
                }
                text += "\r\n";
            }
            text += "\r\n";
        }
    }
    return text;
}

} // namespace fw::bench
