#include "engine/lone_a.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fw {
namespace {

TEST(LoneAOffsets, AsWithWordEndsOnBothSidesExceptTheFirstSearched)
{
    using Offsets = std::vector<std::size_t>;
    struct Case
    {
        std::string_view text;
        Offsets offsets;
    };
    const Case cases[] = {
        {"Then A boy met A girl", {5, 15}},
        // Brackets and a slash end words; Am and A7 do not stand alone.
        {"(A) Am A7 A/E", {1, 10}},
        // The first byte of the text is never asked about, nor an A right after the previous one.
        {"A lone start", {}},
        {"AA A", {3}},
        {"x AA A", {5}},
        // The end of the text counts as a blank.
        {"Sing A", {5}},
        {"A", {}},
        {"", {}},
        {"no capital a here", {}},
        // Tabs, line ends and bytes of 0x80 and above end words as well.
        {"\tA\r\nA\n", {1, 4}},
        {"caf\xc3\xa9"
         "A\xc3\xa9",
         {5}},
        // A lower-case a and an A inside a word are words of their own kind.
        {"a a Anna Bad", {}},
        {"1A2 .A.", {5}},
        // A title or directive line holds no chords, so its A's are left alone ({key: A} too:
        // an "@" there would lose the song's key); the lines around it are asked about.
        {"Title : A Day\nSing A\n", {19}},
        {"{title: A Day}\nx A\n{key: A}\n{c: A x}", {17}},
        {"x A {t: A}", {2, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoneAOffsets(c.text), c.offsets) << c.text;
}

} // namespace
} // namespace fw
