#include "platform/instance_message_logic.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fw::platform {
namespace {

using namespace std::string_literals;

// Every message comes back as it went, whatever bytes its paths hold.
TEST(InstanceMessage, EveryMessageComesBackAsItWent)
{
    const std::vector<InstanceMessage> messages = {
        {},
        {{"/home/u/songs/a.crd"}, ""},
        {{"/home/u/a.crd", "/home/u/b c.crd", "/tmp/line\nbreak.crd", "/tmp/\xC3\xA9t\xC3\xA9.pro"},
         "token-1"},
        {{"/x"}, "startup id with blanks"},
    };
    for (const InstanceMessage& message : messages) {
        const std::string bytes = EncodeInstanceMessage(message);
        EXPECT_EQ(InstanceMessageLength(bytes), bytes.size());
        EXPECT_EQ(DecodeInstanceMessage(bytes), message);
        // Before it is whole, a reader waits for more.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_EQ(InstanceMessageLength(bytes.substr(0, cut)), 0u) << cut;
        // Bytes after it are not its own.
        EXPECT_EQ(InstanceMessageLength(bytes + "more"), bytes.size());
        EXPECT_FALSE(DecodeInstanceMessage(bytes + "more"));
    }
}

struct Refused
{
    const char* why;
    std::string bytes;
};

// Bytes that can never become a message are refused at once, so a reader stops listening.
TEST(InstanceMessage, BytesThatAreNoMessageAreRefused)
{
    const std::vector<Refused> cases = {
        {"another protocol", "GET / HTTP/1.0\r\n"},
        {"another version", "fretwise-open 2 1\n\0"s},
        {"no count", "fretwise-open 1 \n"},
        {"a count that is no number", "fretwise-open 1 x1\n"},
        {"a negative count", "fretwise-open 1 -1\n"},
        {"a body over the limit", "fretwise-open 1 " + std::to_string(kMaxInstanceMessageBytes + 1) + "\n"},
        {"a header without its end", "fretwise-open 1 " + std::string(40, '1')},
    };
    for (const Refused& c : cases) {
        EXPECT_EQ(InstanceMessageLength(c.bytes), std::nullopt) << c.why;
        EXPECT_FALSE(DecodeInstanceMessage(c.bytes)) << c.why;
    }
    // Whole, but not well formed inside.
    for (const std::string& bytes :
         {"fretwise-open 1 0\n"s, "fretwise-open 1 3\nabc"s, "fretwise-open 1 4\n\0\0a\0"s}) {
        EXPECT_EQ(InstanceMessageLength(bytes), bytes.size());
        EXPECT_FALSE(DecodeInstanceMessage(bytes));
    }
}

} // namespace
} // namespace fw::platform
