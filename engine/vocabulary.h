#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The fixed vocabulary with which songs are read: note tables of 4-character cells, the word
// separators, the chord suffix words, and the rules that cut a root off a word, look it up
// and name a shifted root. All comparisons are on bytes; the engine never decodes text.
namespace fw {

inline constexpr int kCellWidth = 4;
inline constexpr int kCellCount = 96;
inline constexpr int kFirstMinorCell = 48;

// The 19 characters that end a word besides blanks, control bytes and bytes of 0x80 or above.
inline constexpr std::string_view kSeparators = " ',;/:-()[]{}<>|_.*";

// The six chord words sus, maj, min, dim, aug and add, laid end to end.
inline constexpr std::string_view kSuffixList = "susmajmindimaugadd";

// The four note rows and the two output rows, 12 cells each, in pitch-class order.
inline constexpr std::string_view kSharpMajorRow = "C   C#  D   D#  E   F   F#  G   G#  A   A#  B   ";
inline constexpr std::string_view kAlternateMajorRow = "B#  Db  D   Eb  Fb  E#  Gb  G   Ab  A   Bb  Cb  ";
inline constexpr std::string_view kSharpMinorRow = "Cm  C#m Dm  D#m Em  Fm  F#m Gm  G#m Am  A#m Bm  ";
inline constexpr std::string_view kAlternateMinorRow = "B#m Dbm Dm  Ebm Fbm E#m Gbm Gm  Abm Am  Bbm Cbm ";
inline constexpr std::string_view kOutputMajorRow = "C   C#  D   Eb  E   F   F#  G   G#  A   Bb  B   ";
inline constexpr std::string_view kOutputMinorRow = "Cm  C#m Dm  Ebm Em  Fm  F#m Gm  G#m Am  Bbm Bm  ";

namespace detail {
constexpr std::array<bool, 256> MakeWordEnds()
{
    std::array<bool, 256> ends{};
    for (int c = 0; c < 256; ++c)
        ends[c] = c <= 0x20 || c >= 0x80;
    for (char c : kSeparators)
        ends[static_cast<unsigned char>(c)] = true;
    return ends;
}
inline constexpr std::array<bool, 256> kWordEnds = MakeWordEnds();
} // namespace detail

// True for a byte that ends a word: a separator, a byte of 0x20 or below, or of 0x80 or above.
inline bool IsWordEnd(unsigned char c)
{
    return detail::kWordEnds[c];
}

// True when the piece (up to three characters) starts a suffix word: its first occurrence in
// the suffix list begins at an offset divisible by 3. An empty piece gives false.
bool IsSuffixStart(std::string_view piece);

// The leading characters of `word` that form its root part (possibly empty). `ending` is the
// character that ended the word; suffix pieces are taken from the word followed by it.
std::string_view RootPart(std::string_view word, char ending);

// The length of RootPart(word, ending), or `limit` when the root part is at least that long.
std::size_t RootPartLength(std::string_view word, char ending, std::size_t limit);

namespace detail {
// A text of 1 to 3 bytes as one number: the bytes from the low end, the length in the top byte.
inline std::uint32_t PackRootKey(std::string_view rootPart)
{
    std::uint32_t key = static_cast<std::uint32_t>(rootPart.size()) << 24;
    for (std::size_t i = 0; i < rootPart.size(); ++i)
        key |= static_cast<std::uint32_t>(static_cast<unsigned char>(rootPart[i])) << (8 * i);
    return key;
}

inline std::size_t RootKeySlot(std::uint32_t key)
{
    return (key * 0x9E3779B1u) >> 24;
}
} // namespace detail

// A table of 96 note cells used to recognise root parts: the normal one, or its lower-case copy
// that recognises chord names typed in lower case.
class LookupTable
{
public:
    static const LookupTable& Normal();
    static const LookupTable& LowerCase();

    // The 384 characters of the table: cell k starts at character 4k.
    std::string_view Cells() const { return m_cells; }

    // The cell of a root part: the first occurrence of the root part, padded with blanks and cut
    // to four characters, in the table, divided by 4. Empty when the root part names no note.
    // Gives exactly the result of that substring search, through a direct index.
    std::optional<int> RootCell(std::string_view rootPart) const
    {
        if (rootPart.empty() || rootPart.size() > 3)
            return std::nullopt; // every cell holds at most three characters and a blank
        const int cell = CellOfKey(detail::PackRootKey(rootPart));
        return cell < 0 ? std::nullopt : std::optional<int>(cell);
    }

    // The cell of a root part of 1 to 3 characters packed by detail::PackRootKey, or -1.
    int CellOfKey(std::uint32_t key) const
    {
        for (std::size_t i = detail::RootKeySlot(key);; i = (i + 1) % kSlots) {
            if (m_slots[i].key == key)
                return m_slots[i].cell;
            if (m_slots[i].key == 0)
                return -1;
        }
    }

    // True when a root part starting with this byte can name a cell.
    bool CanStartRoot(unsigned char c) const { return m_startsRoot[c]; }

    // Roots start with one of seven consecutive letters, A to G or a to g: this is the first.
    unsigned char FirstRootLetter() const { return m_firstRootLetter; }

    // Every root part of the tables is a root letter, then '#' or 'b' or nothing, then 'm' or
    // nothing, and every such part names a cell. The cell of the part with root letter
    // FirstRootLetter() + letter (0 to 6), accidental 0 (none), 1 ('#') or 2 ('b'), and the
    // minor flag: the cell RootCell gives for that text.
    int CellOfParts(unsigned letter, unsigned accidental, bool minor) const
    {
        return m_partCells[(letter * 3 + accidental) * 2 + (minor ? 1 : 0)];
    }

private:
    explicit LookupTable(std::string cells);

    struct Entry
    {
        std::uint32_t key;
        int cell;
    };
    std::string m_cells;
    std::array<bool, 256> m_startsRoot{};
    unsigned char m_firstRootLetter = 0;
    std::array<int, 7 * 3 * 2> m_partCells{};
    // The first cell of each distinct cell text, open-addressed by its packed text; key 0 is free.
    static constexpr std::size_t kSlots = 256;
    std::array<Entry, kSlots> m_slots{};
};

// The 96-cell output table: the output major row four times, then the output minor row four times.
std::string_view OutputTable();

inline int PitchClassOfCell(int cell)
{
    return cell % 12;
}
inline bool IsMinorCell(int cell)
{
    return cell >= kFirstMinorCell;
}

// The name of cell `cell` shifted by `shift` (0 to 11): output table cell cell + shift without
// its trailing blanks. A major root stays major and a minor root minor.
std::string_view ShiftedName(int cell, int shift);

// A shift of any size reduced to 0 to 11 (-1 is 11, 13 is 1).
int NormalizeShift(long long shift);

// A chord name split for the diagram: root letter with the accidentals after it, and the rest
// ("maj" when nothing is left).
struct NameParts
{
    std::string root;
    std::string suffix;
};
NameParts SplitChordName(std::string_view name);

} // namespace fw
