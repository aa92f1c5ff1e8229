#include "chord_lines.h"

#include "chord_word.h"
#include "text_blocks_vector.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace fw {
namespace {

constexpr bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

// What a byte can be in a token of a chord line.
enum : unsigned char
{
    kBad = 0,   // not printable ASCII, or a bracket or a brace: no token of a chord line holds it
    kBlank,     // a space or a tab: ends the token
    kSeparator, // ends a word
    kSuffix,    // may stand in a chord suffix on its own: a digit, '#', 'b', '+', 'm', 'M'
    kLetter,    // any other byte that a word may hold
};

constexpr std::array<unsigned char, 256> MakeTokenBytes()
{
    std::array<unsigned char, 256> bytes{};
    bytes[' '] = kBlank;
    bytes['\t'] = kBlank;
    for (int c = 0x21; c < 0x7F; ++c) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '[' || b == ']' || b == '{' || b == '}')
            bytes[b] = kBad;
        else if (detail::kWordEnds[b])
            bytes[b] = kSeparator;
        else if (IsDigit(b) || b == '#' || b == 'b' || b == '+' || b == 'm' || b == 'M')
            bytes[b] = kSuffix;
        else
            bytes[b] = kLetter;
    }
    return bytes;
}
constexpr std::array<unsigned char, 256> kTokenBytes = MakeTokenBytes();

// The length of the chord suffix at the start of the `size` bytes at p, four of which can be read.
std::size_t SuffixLengthAt(const unsigned char* p, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        // The words first: an m that begins maj or min is part of the word.
        if (i + 3 <= size && detail::IsSuffixWordAt(p + i)) {
            i += 3;
            continue;
        }
        if (kTokenBytes[p[i]] != kSuffix)
            break;
        ++i;
    }
    return i;
}

// A word that is neither empty nor a chord and may stand on a chord line: a chord suffix, a run of
// '%' or a repeat count (x2, X12, 2x).
bool IsMarkOrSuffix(const unsigned char* w, std::size_t size)
{
    if (SuffixLengthAt(w, size) == size)
        return true;
    std::size_t percent = 0;
    while (percent < size && w[percent] == '%')
        ++percent;
    if (percent == size)
        return true;
    if (size < 2)
        return false;
    const bool leading = w[0] == 'x' || w[0] == 'X';
    const bool trailing = w[size - 1] == 'x' || w[size - 1] == 'X';
    if (leading == trailing)
        return false;
    for (std::size_t k = leading ? 1 : 0; k < (leading ? size : size - 1); ++k)
        if (!IsDigit(w[k]))
            return false;
    return true;
}

// The first position from i on that holds a blank, or `size`; eight bytes can be read from every
// position before `size`.
std::size_t NextBlank(const unsigned char* p, std::size_t i, std::size_t size)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    auto zeroBytes = [](std::uint64_t y) { return ~(((y & kLow7) + kLow7) | y | kLow7); };
    while (i < size) {
        std::uint64_t eight;
        std::memcpy(&eight, p + i, sizeof eight);
        if constexpr (std::endian::native == std::endian::big)
            eight = __builtin_bswap64(eight);
        const std::uint64_t blanks = zeroBytes(eight ^ (kOnes * ' ')) | zeroBytes(eight ^ (kOnes * '\t'));
        if (blanks != 0)
            return std::min(size, i + static_cast<std::size_t>(std::countr_zero(blanks)) / 8);
        i += 8;
    }
    return size;
}

constexpr std::size_t kNoToken = ~std::size_t{0};

// The end of the token that starts at `i`, when it is made of words a chord line may hold
// (`chord` is set when one of them is a chord); kNoToken at the first word that is not. The
// line is followed by eight readable bytes.
std::size_t TokenEnd(const unsigned char* line, std::size_t i, std::size_t size, const LookupTable& table,
                     bool& chord, detail::LineItems* items)
{
    while (i < size) {
        const unsigned char c = line[i];
        const unsigned char kind = kTokenBytes[c];
        if (kind <= kSeparator) {
            if (kind == kBlank)
                return i;
            if (kind == kBad)
                return kNoToken;
            ++i;
            continue;
        }
        // A word: it ends at a separator, a blank, the line's end, or a byte no chord line holds,
        // which the next round refuses.
        std::size_t end = i + 1;
        if (table.CanStartRoot(c)) {
            const detail::RootMatch root = detail::MatchRoot(line + i, table);
            if (root.cell >= 0) {
                chord = true;
                if (items != nullptr && items->rootCount++ < detail::LineItems::kMost)
                    items->roots[items->rootCount - 1] = {i, root.length, root.cell};
                for (end = i + root.length; end < size && kTokenBytes[line[end]] >= kSuffix;)
                    ++end;
                i = end;
                continue;
            }
        }
        while (end < size && kTokenBytes[line[end]] >= kSuffix)
            ++end;
        if (!IsMarkOrSuffix(line + i, end - i))
            return kNoToken;
        i = end;
    }
    return size;
}

using Placement = detail::ColumnPlacement;

// KeepColumns walking both lines: any `before` and `after`.
std::size_t LayOutWalking(std::string_view before, std::string_view after, char* out)
{
    char* at = out;
    std::size_t i = 0; // position in `before`
    std::size_t j = 0; // position in `after`
    Placement place;
    for (;;) {
        std::size_t itemStart = i;
        while (itemStart < before.size() && before[itemStart] == ' ')
            ++itemStart;
        std::size_t newStart = j;
        while (newStart < after.size() && after[newStart] == ' ')
            ++newStart;
        if (itemStart == before.size() || newStart == after.size()) {
            if (itemStart != before.size() || newStart != after.size())
                break; // not the same items
            std::memset(at, ' ', before.size() - i);
            return static_cast<std::size_t>(at - out) + (before.size() - i);
        }
        const bool tab = before[itemStart] == '\t';
        if (tab != (after[newStart] == '\t'))
            break;
        std::size_t itemEnd = itemStart + 1;
        std::size_t newEnd = newStart + 1;
        if (!tab) {
            while (itemEnd < before.size() && !IsBlank(static_cast<unsigned char>(before[itemEnd])))
                ++itemEnd;
            while (newEnd < after.size() && !IsBlank(static_cast<unsigned char>(after[newEnd])))
                ++newEnd;
        }
        const std::size_t spaces = place.SpacesBefore(itemStart, tab);
        std::memset(at, ' ', spaces);
        at += spaces;
        std::memcpy(at, after.data() + newStart, newEnd - newStart);
        at += newEnd - newStart;
        place.Placed(spaces, newEnd - newStart, itemEnd, tab);
        i = itemEnd;
        j = newEnd;
    }
    std::memcpy(out, after.data(), after.size());
    return after.size();
}

} // namespace

std::size_t ChordSuffixLength(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 3 <= text.size() && IsSuffixStart(text.substr(i, 3))) {
            i += 3;
            continue;
        }
        const char c = text[i];
        if (IsDigit(static_cast<unsigned char>(c)) || c == '#' || c == 'b' || c == '+' || c == 'm' ||
            c == 'M') {
            ++i;
            continue;
        }
        break;
    }
    return i;
}

namespace detail {

bool IsChordLineAt(const unsigned char* line, std::size_t size, const LookupTable& table, LineItems* items)
{
    bool chord = false;
    if (items != nullptr)
        items->rootCount = 0;
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = line[i];
        if (c == ' ') {
            i = detail::SkipSpaces(line, i, size);
            continue;
        }
        std::size_t end = i + 1;
        if (c != '\t') {
            end = TokenEnd(line, i, size, table, chord, items);
            if (end == kNoToken)
                return false;
        }
        if (items != nullptr && count < LineItems::kMost)
            items->items[count] = {i, end};
        ++count;
        i = end;
    }
    if (items != nullptr)
        items->count = count;
    return chord;
}

std::size_t SkipSpaces(const unsigned char* p, std::size_t i, std::size_t size)
{
    while (i < size) {
        std::uint64_t eight;
        std::memcpy(&eight, p + i, sizeof eight);
        if constexpr (std::endian::native == std::endian::big)
            eight = __builtin_bswap64(eight);
        const std::uint64_t others = eight ^ 0x2020202020202020ull;
        if (others != 0)
            return std::min(size, i + static_cast<std::size_t>(std::countr_zero(others)) / 8);
        i += 8;
    }
    return size;
}

bool IsLastItem(const unsigned char* line, std::size_t at, std::size_t size)
{
    at = NextBlank(line, at, size);
    return at == size || (line[at] == ' ' && detail::SkipSpaces(line, at, size) == size);
}

std::size_t KeepColumnsAt(std::string_view before, std::string_view after, char* out)
{
    return LayOutWalking(before, after, out);
}

} // namespace detail

#if defined(FW_TEXT_BLOCKS_AVX2)

namespace {

namespace vb = detail::vector_blocks;

// Bytes that no chord line holds, below 0x80 (those from 0x80 on are tested by their high bit):
// control characters other than the tab, DEL, brackets and braces.
inline constexpr vb::NibbleTables kBadTables = vb::MakeNibbleTables([](unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F || c == '[' || c == ']' || c == '{' || c == '}';
});

std::uint64_t LoadLittle64(const unsigned char* p)
{
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value; // the vector path exists only on little-endian processors
}

// A line shorter than this is classified from 64 bytes, a longer one from 128.
constexpr std::size_t kShortLine = 61;

// A mask of up to 128 bytes, the first 64 in `low`.
struct Mask
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    Mask operator&(const Mask& other) const { return {low & other.low, high & other.high}; }
    Mask operator|(const Mask& other) const { return {low | other.low, high | other.high}; }
    Mask operator~() const { return {~low, ~high}; }
    // The mask moved one byte on (bit k to k + 1) and one byte back.
    Mask Next() const { return {low << 1, high << 1 | low >> 63}; }
    Mask Previous() const { return {low >> 1 | high << 63, high >> 1}; }
    bool Any() const { return (low | high) != 0; }
    bool Test(unsigned k) const { return ((k < 64 ? low >> k : high >> (k - 64)) & 1) != 0; }
    // The bits from k on, as one word (bits past 128 are 0).
    std::uint64_t From(unsigned k) const { return k < 64 ? detail::BitsAt(low, high, k) : high >> (k - 64); }
    // The first bit set from k on, or 128.
    unsigned NextFrom(unsigned k) const
    {
        if (k < 64) {
            const std::uint64_t rest = low >> k;
            if (rest != 0)
                return k + static_cast<unsigned>(std::countr_zero(rest));
            return high != 0 ? 64 + static_cast<unsigned>(std::countr_zero(high)) : 128;
        }
        const std::uint64_t rest = k < 128 ? high >> (k - 64) : 0;
        return rest != 0 ? k + static_cast<unsigned>(std::countr_zero(rest)) : 128;
    }
    // The lowest bit set, which is then cleared; the mask must not be empty.
    unsigned TakeLowest()
    {
        if (low != 0) {
            const auto k = static_cast<unsigned>(std::countr_zero(low));
            low &= low - 1;
            return k;
        }
        const auto k = static_cast<unsigned>(std::countr_zero(high));
        high &= high - 1;
        return 64 + k;
    }
};

Mask BytesBefore(std::size_t size)
{
    if (size >= 64)
        return {~std::uint64_t{0}, size >= 128 ? ~std::uint64_t{0} : (std::uint64_t{1} << (size - 64)) - 1};
    return {(std::uint64_t{1} << size) - 1, 0};
}

struct LineBits
{
    Mask ends, letters, bad, blanks, tabs;
};

// The classes of the 64 or 128 bytes at p, as `parts` (2 or 4) asks.
FW_AVX2 LineBits ClassifyLine(const unsigned char* p, unsigned char firstLetter, int parts)
{
    const __m256i first = _mm256_set1_epi8(static_cast<char>(firstLetter));
    std::uint32_t ends[4] = {}, letters[4] = {}, bad[4] = {}, blanks[4] = {}, tabs[4] = {};
    for (int part = 0; part < parts; ++part) {
        const __m256i v = vb::Load(p + 32 * part);
        const __m256i high = vb::HighHalves(v);
        const __m256i tab = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\t'));
        ends[part] = vb::WordEnds(v, high);
        letters[part] = vb::Letters(v, first);
        bad[part] = vb::Bits(vb::InSet(v, high, kBadTables)) | vb::Bits(v);
        blanks[part] = vb::Bits(_mm256_or_si256(tab, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(' '))));
        tabs[part] = vb::Bits(tab);
    }
    auto join = [](const std::uint32_t(&parts)[4]) {
        return Mask{vb::Join(parts[0], parts[1]), vb::Join(parts[2], parts[3])};
    };
    return {join(ends), join(letters), join(bad), join(blanks), join(tabs)};
}

// The items of a line from its blanks and tabs: tokens are runs of bytes that are not blanks, and
// tabs are items of their own. All of them are counted, the first LineItems::kMost kept.
void ItemsOfBits(const Mask& blanks, const Mask& tabs, const Mask& inLine, detail::LineItems& items)
{
    const Mask inTokens = ~blanks & inLine;
    const Mask tokenEnds = inTokens & ~inTokens.Previous();
    std::size_t count = 0;
    for (Mask starts = (inTokens & ~inTokens.Next()) | (tabs & inLine); starts.Any();) {
        const unsigned k = starts.TakeLowest();
        const std::size_t end = tabs.Test(k) ? k + 1 : tokenEnds.NextFrom(k) + 1;
        if (count < detail::LineItems::kMost)
            items.items[count] = {k, end};
        ++count; // a line of more items is laid out from its text
    }
    items.count = count;
}

} // namespace

namespace detail {

// IsChordLineVector for a line shorter than kShortLine, in single words: the usual case.
FW_AVX2 bool IsShortChordLine(const unsigned char* line, std::size_t size, const LookupTable& table,
                              LineItems* items)
{
    const LineBits bits = ClassifyLine(line, table.FirstRootLetter(), 2);
    const std::uint64_t inLine = (std::uint64_t{1} << size) - 1;
    if ((bits.bad.low & inLine) != 0)
        return false;
    const std::uint64_t ends = bits.ends.low;
    bool chord = false;
    std::size_t roots = 0;
    for (std::uint64_t starts = ~ends & (ends << 1 | 1) & inLine; starts != 0; starts &= starts - 1) {
        const auto k = static_cast<unsigned>(std::countr_zero(starts));
        // The byte after the line ends a word, within the 64 bits.
        const std::uint64_t wordEnds = ends >> k;
        if ((bits.letters.low >> k) & 1) {
            const RootMatch root = MatchRootBits(LoadLittle64(line + k), wordEnds, table);
            if (root.cell >= 0) {
                chord = true;
                if (items != nullptr && roots < LineItems::kMost)
                    items->roots[roots] = {k, root.length, root.cell};
                ++roots;
                continue;
            }
        }
        if (!IsMarkOrSuffix(line + k, static_cast<std::size_t>(std::countr_zero(wordEnds))))
            return false;
    }
    if (!chord)
        return false;
    if (items != nullptr) {
        ItemsOfBits(bits.blanks, bits.tabs, Mask{inLine, 0}, *items);
        items->rootCount = roots;
    }
    return true;
}

FW_AVX2 bool IsChordLineVector(const unsigned char* line, std::size_t size, const LookupTable& table,
                               LineItems* items)
{
    if (size < kShortLine)
        return IsShortChordLine(line, size, table, items);
    const LineBits bits = ClassifyLine(line, table.FirstRootLetter(), 4);
    const Mask inLine = BytesBefore(size);
    if ((bits.bad & inLine).Any())
        return false;
    // Every word is a chord, or a suffix or mark; the byte after the line ends a word.
    bool chord = false;
    std::size_t roots = 0;
    for (Mask starts = ~bits.ends & (bits.ends.Next() | Mask{1, 0}) & inLine; starts.Any();) {
        const unsigned k = starts.TakeLowest();
        const std::uint64_t ends = bits.ends.From(k);
        if (bits.letters.Test(k)) {
            const RootMatch root = MatchRootBits(LoadLittle64(line + k), ends, table);
            if (root.cell >= 0) {
                chord = true;
                if (items != nullptr && roots < LineItems::kMost)
                    items->roots[roots] = {k, root.length, root.cell};
                ++roots;
                continue;
            }
        }
        if (!IsMarkOrSuffix(line + k, bits.ends.NextFrom(k) - k))
            return false;
    }
    if (!chord)
        return false;
    if (items != nullptr) {
        ItemsOfBits(bits.blanks, bits.tabs, inLine, *items);
        items->rootCount = roots;
    }
    return true;
}

} // namespace detail

#else

namespace detail {

bool IsChordLineVector(const unsigned char* line, std::size_t size, const LookupTable& table,
                       LineItems* items)
{
    return IsChordLineAt(line, size, table, items);
}

} // namespace detail

#endif

bool IsChordLine(std::string_view line, const LookupTable& table)
{
    // The line with blanks after it, so that the root test may read ahead of every word.
    constexpr std::size_t kPadding = 8;
    std::array<unsigned char, 512> local;
    std::string heap;
    unsigned char* copy = local.data();
    if (line.size() + kPadding > local.size()) {
        heap.resize(line.size() + kPadding);
        copy = reinterpret_cast<unsigned char*>(heap.data());
    }
    std::memcpy(copy, line.data(), line.size());
    std::memset(copy + line.size(), ' ', kPadding);
    return detail::IsChordLineAt(copy, line.size(), table);
}

void KeepColumns(std::string_view before, std::string_view after, std::string& out)
{
    const std::size_t start = out.size();
    out.resize(start + before.size() + after.size());
    out.resize(start + detail::KeepColumnsAt(before, after, out.data() + start));
}

} // namespace fw
