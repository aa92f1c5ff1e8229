#pragma once

#include "vocabulary.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A song's chords as numbers of its key, as musicians who play together read them: the degree of
// each root in the key, in the Nashville style (1 4 5 6m, 5/7, b7) or in Roman numerals (I IV V
// vi), and back from numbers to chords in any key.
namespace fw {

enum class NumberStyle
{
    Nashville, // 1, b2, 2, b3, 3, 4, #4, 5, b6, 6, b7, 7; a minor chord adds m (6m7)
    Roman,     // I, bII, II, bIII, III, IV, #IV, V, bVI, VI, bVII, VII; a minor chord in lower case (vi7)
};

// The key a key name gives (key index 0 to 11, as the key dialog counts them): a root letter A to
// G, then '#' or 'b' or nothing, then 'm' for a minor key, which counts as its relative major:
// "G" 7, "Bb" 10, "Em" 7, "F#m" 9. Nothing for any other text.
std::optional<int> KeyOfName(std::string_view name);

// The key that the song's first key line names, when one does: a ChordPro directive "{key: G}",
// or a line that begins with the word Key (in any case) and a colon, "Key: Em". Nothing when
// there is no such line or its key is not a key name.
std::optional<int> KeyLineOf(std::string_view text);

// The key name of that line ("G", "Em"), as the song writes it.
std::optional<std::string_view> KeyLineName(std::string_view text);

// The key of a song for its numbers: the key line's, else the key detected from its chords
// (DetectKey of the scan's cell counts).
int SongKey(std::string_view text, const std::array<int, kCellCount>& cellCounts);

// The degree of pitch class `root` in `key` in `style`: Nashville "1" to "7" with 'b' or '#'
// before it and m after it when `minor` ("6m"), Roman "I" to "VII" the same way, in lower case
// when `minor` ("vi").
std::string DegreeName(int root, bool minor, int key, NumberStyle style);

// Where WriteChordNumbers put a chord word it rewrote: the word's bytes in the song and in the
// numbers text.
struct NumberedChord
{
    std::size_t sourceStart = 0;
    std::size_t sourceEnd = 0;
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const NumberedChord&) const = default;
};

// The song with its chords written as numbers of `key` (0 to 11) in `style`. The chords that are
// rewritten are those of chord lines (IsChordLine) and of inline chords in brackets ([C], [G/B]):
// in each token, its first word when only a parenthesis or a bar (up to two of "(|:") stands
// before it, and every bass note (a word after a slash right after such a word), when that word is a
// chord whose rest is a chord suffix (ChordSuffixLength) without a run of three digits. The root part becomes
// the degree (a Roman minor root drops its m) and the rest is kept: Am7 is 6m7 or vi7 in C, G/B is 5/7 or V/7
// (a bass note is always a Nashville number), Bb is b7 or bVII. Chord lines keep their columns
// (KeepColumns); every other byte, line ends and key lines included, is written as it is. With
// `placed`, where each rewritten word went is recorded there, in text order.
std::string WriteChordNumbers(std::string_view text, int key, NumberStyle style,
                              std::vector<NumberedChord>* placed = nullptr);

// The reverse: the numbers of a song (in either style) written as chords of `key`, with the names
// the transposition writes (C C# D Eb E F F# G G# A Bb B and their minor forms), on the lines and
// in the brackets WriteChordNumbers writes numbers to. The key lines' key becomes `keyName`. So
// ChordsFromNumbers(WriteChordNumbers(song, k, style), k, name) gives back the song's chords, as
// the transposition spells them, and every line on which no chord had to move as it was.
std::string ChordsFromNumbers(std::string_view text, int key, std::string_view keyName);

} // namespace fw
