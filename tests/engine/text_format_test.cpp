/*
 * Checks that FormatText puts its values into %s and %d from left to right, and that odd formats
 * or too few values leave text standing instead of failing.
 */
#include "engine/text_format.h"

#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

TEST(FormatText, FillsTextsAndNumbersInOrder)
{
    EXPECT_EQ(FormatText("Printed %s OK", {"/home/me/song.crd"}), "Printed /home/me/song.crd OK");
    EXPECT_EQ(FormatText("Printed %s OK", {""}), "Printed  OK");
    EXPECT_EQ(FormatText("Pick%s.%d : %s", {"Arp", 6, "X   "}), "PickArp.6 : X   ");
    EXPECT_EQ(FormatText("Instrument %d", {0}), "Instrument 0");
    // The lowest int is written as a difference because 2147483648 does not fit an int.
    EXPECT_EQ(FormatText("%d", {-2147483647 - 1}), "-2147483648");
    EXPECT_EQ(FormatText("%s", {std::string("owned")}), "owned");
    // A value that itself holds a placeholder is written as it is, not filled again.
    EXPECT_EQ(FormatText("%s and %s", {"%s", "b"}), "%s and b");
}

TEST(FormatText, PercentSignsAndMissingValuesNeverFail)
{
    struct Case
    {
        std::string_view format;
        std::string_view expected;
    };
    // Each format gets the single value "A". A second %s therefore stays as written, "%%" shrinks
    // to one percent sign without using a value, and an unknown "%x" is copied.
    for (const Case& c : {Case{"100%% sure", "100% sure"},
                          {"no placeholder", "no placeholder"},
                          {"%s fills in", "A fills in"},
                          {"one %s, two %s", "one A, two %s"},
                          {"%x and %", "%x and %"},
                          {"", ""},
                          {"%", "%"},
                          {"%%s", "%s"}})
        EXPECT_EQ(FormatText(c.format, {"A"}), c.expected) << c.format;
    EXPECT_EQ(FormatText("%s %d", {}), "%s %d");
}

} // namespace
} // namespace fw
