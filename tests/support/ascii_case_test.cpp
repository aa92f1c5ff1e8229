#include "support/logic/ascii_case.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(AsciiCase, LettersOfEitherCaseMatchAndEveryOtherByteOnlyItself)
{
    struct Case
    {
        std::string_view a;
        std::string_view b;
        bool equal;
    };
    const Case cases[] = {
        {"HTTPS", "https", true},
        {"Advanced User", "ADVANCED user", true},
        {"", "", true},
        {"http", "https", false},
        // Only ASCII letters fold: the bytes of UTF-8 text, digits and signs stay as they are.
        {"caf\xc3\xa9", "CAF\xc3\x89", false},
        {"caf\xc3\xa9", "CAF\xc3\xa9", true},
        {"[", "{", false}, // 0x5B and 0x7B differ by the case bit but are no letters
        {"@", "`", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(EqualsIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(AsciiCase, APrefixIsComparedOverItsOwnLength)
{
    EXPECT_TRUE(StartsWithIgnoringCase("HTTP://host/x", "http://"));
    EXPECT_TRUE(StartsWithIgnoringCase("ftp", ""));
    EXPECT_FALSE(StartsWithIgnoringCase("htt", "http"));
    EXPECT_FALSE(StartsWithIgnoringCase("https://host", "http:"));
}

} // namespace
} // namespace fw
