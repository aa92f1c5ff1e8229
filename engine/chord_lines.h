#pragma once

#include "vocabulary.h"

#include <cstddef>
#include <string>
#include <string_view>

// Chord lines, the lines of a song that hold nothing but chords and the marks that go with them,
// and the layout that keeps their chords above the syllables they stood over when their names
// change length.
namespace fw {

// True when `line` (one line, without its line end) is a chord line: it holds at least one chord,
// and every token on it (a run of bytes between spaces and tabs) is made of words, as the word
// rule cuts them at separators, that are each
// - empty (a separator next to another or at the token's edge),
// - a chord: a word whose root part `table` names,
// - a chord suffix (ChordSuffixLength), a run of '%', or a repeat count (x2, X3, 2x).
// So chords (Am7, C/G.., (D), F#m7b5, G(add9), |C), bar and repeat marks (|, ||, |:, -, /, %,
// (x2)) make chord lines, and lyrics, labels such as "Intro:" and N.C. do not. Nor does a token
// with a byte that is not printable ASCII, or a bracket or a brace: the inline chords and the
// directives of ChordPro.
bool IsChordLine(std::string_view line, const LookupTable& table = LookupTable::Normal());

// The length of the chord suffix that `text` begins with: a run of digits, '#', 'b', '+', 'm', 'M'
// and the suffix words sus, maj, min, dim, aug and add (7, m7b5, sus4, maj9#11, add9, 7M). A text
// that is one entirely is a chord suffix.
std::size_t ChordSuffixLength(std::string_view text);

// Appends to `out` the line `after` laid out in the columns of `before`. `after` must be `before`
// with tokens rewritten and every blank left as it was (spaces, and tabs, which are items of their
// own), as the transposition writes a line; otherwise `after` is appended as it is.
//
// Every token starts in the column it had in `before` where it can. A longer token takes its room
// from the spaces after it; when they run out, the next token moves right just far enough to
// leave one space before it, and the tokens after that keep their columns again wherever they
// can. A shorter token leaves its spaces in place. A tab is placed the same way but needs no space
// beside it, and columns after a tab count from the tab, since what follows it starts at the tab
// stop. The spaces at the start and at the end of the line stay as they were. So where no token
// had to move, laying the old tokens out again in the new line's columns gives back `before`.
void KeepColumns(std::string_view before, std::string_view after, std::string& out);

namespace detail {
// The tokens and tabs of a line, as [start, end) offsets, and the root parts of its chords: all
// of them when there are at most kMost, and how many there are.
struct LineItems
{
    static constexpr std::size_t kMost = 64;
    struct Item
    {
        std::size_t start;
        std::size_t end;
    };
    struct Root
    {
        std::size_t start;
        std::size_t length;
        int cell;
    };
    Item items[kMost];
    std::size_t count = 0;
    Root roots[kMost];
    std::size_t rootCount = 0;

    bool Complete() const { return count <= kMost && rootCount <= kMost; }
};

// Where KeepColumns puts the items of a line, one after another.
struct ColumnPlacement
{
    std::size_t column = 0;  // columns written since the line's start or its last tab
    std::size_t segment = 0; // where the columns of the old line count from
    bool lastWasToken = false;

    // The spaces to write before an item that started at `start` in the old line; then Placed.
    std::size_t SpacesBefore(std::size_t start, bool tab) const
    {
        const std::size_t room = lastWasToken && !tab ? 1 : 0;
        const std::size_t at = start - segment;
        return (at > column + room ? at : column + room) - column;
    }
    // The item, which ended at `end` in the old line, was written `length` long after `spaces`.
    void Placed(std::size_t spaces, std::size_t length, std::size_t end, bool tab)
    {
        column += spaces + length;
        lastWasToken = !tab;
        if (tab) {
            segment = end;
            column = 0;
        }
    }
};

// IsChordLine for the `size` bytes at `line`, after which at least eight more bytes can be read,
// the first of which ends a word (a line end, or a blank). With `items`, the line's items are
// recorded there as they are found, with the root parts of its chords.
bool IsChordLineAt(const unsigned char* line, std::size_t size, const LookupTable& table,
                   LineItems* items = nullptr);

// The first position from i on that holds no space, or `size`; eight bytes can be read after
// `line`.
std::size_t SkipSpaces(const unsigned char* line, std::size_t i, std::size_t size);

// IsChordLineAt with AVX2 instructions, which only processors with the vector path have
// (VectorPathAvailable), for a line of at most kVectorLineSize bytes: VectorReadable(size) bytes
// can be read from `line`, and the first byte after the line ends a word. Gives IsChordLineAt's
// result and items.
inline constexpr std::size_t kVectorLineSize = 124;
constexpr std::size_t VectorReadable(std::size_t size)
{
    return size <= 60 ? 72 : 136;
}
bool IsChordLineVector(const unsigned char* line, std::size_t size, const LookupTable& table,
                       LineItems* items);

// True when the token that holds position `at` of the `size` bytes at `line` is the line's last
// item, only spaces after it: when only that token and those before it change length, the
// line's layout is the same with or without KeepColumns. Eight bytes can be read after `line`.
bool IsLastItem(const unsigned char* line, std::size_t at, std::size_t size);

// KeepColumns writing to `out`, which has room for before.size() + after.size() bytes; returns
// the length written.
std::size_t KeepColumnsAt(std::string_view before, std::string_view after, char* out);
} // namespace detail

} // namespace fw
