// The block classifiers and the root test of the hot path against the plain rules they stand
// for: every byte, every pair of bytes where pairs matter, and random text.
#include "engine/chord_word.h"
#include "engine/text_blocks.h"
#include "engine/text_blocks_vector.h"
#include "engine/text_path.h"
#include "engine/vocabulary.h"
#include "reference_engine.h"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace fw::detail {
namespace {

// Tells whether two bytes can open a directive word, such as te for Tempo, ca for Capo, ch for
// ChordLength, st for Strum or pi for Pick. It looks no further, so the st of "stand" passes too:
// a set bit marks a candidate, not a directive.
bool StartsDirectivePair(unsigned char first, unsigned char second)
{
    const auto lower = [](unsigned char c) {
        // Only A to Z are changed, whatever the locale, so bytes from 0x80 up stay as they are.
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
    };
    const unsigned char a = lower(first), b = lower(second);
    return (a == 't' && (b == 'e' || b == 'u')) || (a == 'c' && (b == 'a' || b == 'h')) ||
           (a == 's' && b == 't') || (a == 'p' && b == 'i');
}

// The masks of 64 bytes from p (p[64] is read too) as the plain rules give them.
ScanBits PlainScanBits(const unsigned char* p, unsigned char firstLetter)
{
    ScanBits bits{0, 0, 0, 0};
    for (unsigned k = 0; k < kBlockSize; ++k) {
        // Bit k stands for byte k. The one must be 64 bits wide, as k runs up to 63.
        const auto bit = std::uint64_t{1} << k;
        if (reference::EndsWord(p[k]))
            bits.ends |= bit;
        // Seven letters from the first one: A to G, or a to g for lower-case chords.
        if (p[k] >= firstLetter && p[k] < firstLetter + 7)
            bits.letters |= bit;
        if (std::string_view("0123456789#bmsad").find(static_cast<char>(p[k])) != std::string_view::npos &&
            p[k] != 0)
            bits.follows |= bit;
        if (StartsDirectivePair(p[k], p[k + 1]))
            bits.directives |= bit;
    }
    return bits;
}

// Compares mask by mask, so a failure names both the mask and, through the text passed in, the
// classifier.
void ExpectSame(const ScanBits& a, const ScanBits& b, const std::string& where)
{
    EXPECT_EQ(a.ends, b.ends) << where;
    EXPECT_EQ(a.letters, b.letters) << where;
    EXPECT_EQ(a.follows, b.follows) << where;
    EXPECT_EQ(a.directives, b.directives) << where;
}

void ExpectSame(const TransposeBits& a, const TransposeBits& b, const std::string& where)
{
    EXPECT_EQ(a.ends, b.ends) << where;
    EXPECT_EQ(a.letters, b.letters) << where;
    EXPECT_EQ(a.follows, b.follows) << where;
    EXPECT_EQ(a.lineFeeds, b.lineFeeds) << where;
    EXPECT_EQ(a.returns, b.returns) << where;
}

// Every byte value once at every position of a block, and after every other byte value.
std::vector<std::array<unsigned char, 2 * kBlockSize>> Blocks()
{
    std::vector<std::array<unsigned char, 2 * kBlockSize>> blocks;
    for (int first = 0; first < 256; ++first) {
        std::array<unsigned char, 2 * kBlockSize> block{};
        // Even positions hold the block's own value and odd ones step by 13: for 65 the bytes run
        // 65, 65, 65, 78, 65, 91. Over the 256 blocks each position sees each value once.
        for (std::size_t k = 0; k < block.size(); ++k)
            block[k] = static_cast<unsigned char>(k % 2 == 0 ? first : (first + k / 2 * 13) % 256);
        blocks.push_back(block);
    }
    // The fixed seed gives the same blocks on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::string_view likely =
        "ABCDEFGabcdefg#bm/.:- \r\nTtEeUuCcAaHhSsPpIi0123456789susmajmindimaugadd\x80\xff";
    for (int n = 0; n < 2000; ++n) {
        std::array<unsigned char, 2 * kBlockSize> block{};
        // About three bytes in four come from the likely set, since evenly random bytes would
        // seldom form directive pairs or chord letters with their followers.
        for (unsigned char& c : block)
            c = random() % 4 == 0 ? static_cast<unsigned char>(random() % 256)
                                  : static_cast<unsigned char>(likely[random() % likely.size()]);
        blocks.push_back(block);
    }
    return blocks;
}

TEST(TextBlocks, BothClassifiersGiveThePlainMasks)
{
    for (const auto& block : Blocks()) {
        for (unsigned char first : {static_cast<unsigned char>('A'), static_cast<unsigned char>('a')}) {
            const ScanBits plain = PlainScanBits(block.data(), first);
            ExpectSame(ClassifyScanPortable(block.data(), first), plain, "portable scan");
            // The first three masks follow the same rules in both classifiers, so they are taken
            // over from the scan; only the line ends are worked out here.
            TransposeBits transposePlain{plain.ends, plain.letters, plain.follows, 0, 0};
            for (unsigned k = 0; k < kBlockSize; ++k) {
                // The cast comes before the shift because a bool would become an int, too narrow
                // for positions past 31.
                transposePlain.lineFeeds |= static_cast<std::uint64_t>(block[k] == '\n') << k;
                transposePlain.returns |= static_cast<std::uint64_t>(block[k] == '\r') << k;
            }
            ExpectSame(ClassifyTransposePortable(block.data(), first), transposePlain,
                       "portable transposition");
            // On a machine without the vector path only the portable classifiers are compared, and
            // the test still passes.
            if (VectorPathAvailable()) {
                ExpectSame(ClassifyScanVector(block.data(), first), plain, "vector scan");
                ExpectSame(ClassifyTransposeVector(block.data(), first), transposePlain,
                           "vector transposition");
            }
        }
    }
}

// Every word of up to three characters (tested with both forms of the root test) from the bytes that matter
// to a root part, each followed by every ending character that matters and by more bytes that may spell a
// suffix.
TEST(RootMatch, AgreesWithTheRootPartRuleAndTheTableSearch)
{
    const std::string_view alphabet = "ABCGHabcdgh#bmijnsuM7 /.\x80";
    const std::string_view tails[] = {"   ", "aj ", "in ", "us ", "im ", "ug ", "dd ", "m  ", "7  ", "/G "};
    std::size_t chords = 0;
    for (const LookupTable* table : {&LookupTable::Normal(), &LookupTable::LowerCase()}) {
        for (char a : alphabet) {
            for (char b : alphabet) {
                for (char c : alphabet) {
                    for (std::string_view tail : tails) {
                        // The tail can change how the third character is read: C#m with "in "
                        // spells C#min, where m opens a suffix. The eight blanks make sure that a
                        // word end is found and that the eight bytes read below lie within the
                        // string.
                        const std::string text = std::string{a, b, c} + std::string(tail) + "        ";
                        // The word is cut as the scan cuts it: up to its first ending character.
                        std::size_t end = 0;
                        while (!IsWordEnd(static_cast<unsigned char>(text[end])))
                            ++end;
                        // The text starts with an ending character, so there is no word to test.
                        if (end == 0)
                            continue;
                        const std::string word = text.substr(0, end);
                        const std::string root(reference::RootPartOf(word, text[end]));
                        const std::optional<int> cell = reference::CellOf(root, table->Cells());
                        const auto* w = reinterpret_cast<const unsigned char*>(text.data());
                        const RootMatch match = MatchRoot(w, *table);
                        std::uint64_t ends = 0;
                        std::uint64_t bytes = 0;
                        // Packs the first eight bytes for the second form of the test. Going down
                        // from 7 puts w[0] in the lowest byte on any machine, in step with bit 0
                        // of ends. For Am7 and blanks, the low bytes are 0x41, 0x6D, 0x37 and ends
                        // is 0xF8.
                        for (int k = 7; k >= 0; --k) {
                            ends |= static_cast<std::uint64_t>(IsWordEnd(w[k])) << k;
                            bytes = bytes << 8 | w[k];
                        }
                        const RootMatch fromBits = MatchRootBits(bytes, ends, *table);
                        // Both forms report -1 where the table search finds no cell.
                        ASSERT_EQ(match.cell, cell.value_or(-1)) << '"' << word << '"';
                        ASSERT_EQ(fromBits.cell, match.cell) << '"' << word << '"';
                        // The length is compared only for a match; without one, this test asks
                        // nothing of it.
                        if (cell) {
                            ASSERT_EQ(match.length, root.size()) << '"' << word << '"';
                            ASSERT_EQ(fromBits.length, root.size()) << '"' << word << '"';
                            ++chords;
                        }
                    }
                }
            }
        }
    }
    // Guards against an empty success: if no word matched at all, every comparison would be -1
    // with -1 and pass.
    EXPECT_GT(chords, 1000u);
}

} // namespace
} // namespace fw::detail
