// fretwise-tool keygen and sign-update, run as a maintainer runs them, and their signatures
// checked as the program checks a download.
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "update/update_signature.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace fw {
namespace {

// `status` is -1 if the tool could not be started or was ended by a signal, which matches neither
// 0 nor an expected error code. There is no field for error text, as Tool drops it.
struct ToolRun
{
    int status = -1;
    std::string out;
};

// The arguments pass through a shell, so paths must come quoted, as Path gives them.
ToolRun Tool(const std::string& arguments)
{
    ToolRun run;
    std::FILE* pipe = popen((std::string(FW_TOOL_PATH) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer;
    std::size_t got;
    // Reads to the end before pclose waits for the tool: closing earlier could break the pipe
    // under a tool still writing. Bytes are added by count, so zero bytes survive.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Gives the rest of the line that begins with `field`, or nothing if there is none. The search
// starts with a line feed, so the first line of the text is never matched. In "x\npublic-key=AB\n"
// the match is at 1, the value starts at 1 + 1 + 11 = 13, and the result is "AB". A last line
// without a line feed is read to its end.
std::string Field(const std::string& text, const std::string& field)
{
    const std::size_t at = text.find("\n" + field);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + 1 + field.size();
    return text.substr(start, text.find('\n', start) - start);
}

class UpdateCommandsTest : public testing::Test
{
protected:
    // The key is shared by the whole process, so it is cleared here and cannot reach the next
    // test.
    void TearDown() override { SetUpdatePublicKeyForTests({}); }

    std::string Path(const char* name) const { return "'" + (env.Root() / name).string() + "'"; }

    test::TestEnvironment env;
};

TEST_F(UpdateCommandsTest, TheSignatureOfAVersionIsValidForThatVersionAndThoseBytesOnly)
{
    const ToolRun keygen = Tool("keygen");
    ASSERT_EQ(keygen.status, 0);
    const std::string publicKey = Field(keygen.out, "public-key=");
    ASSERT_EQ(publicKey.size(), 44u) << keygen.out;
    ASSERT_EQ(Field(keygen.out, "secret-key=").size(), 88u) << keygen.out;
    // Two runs must never give the same key.
    EXPECT_NE(Field(Tool("keygen").out, "public-key="), publicKey);
    // The output of keygen is itself the key file that sign-update reads.
    test::WriteFileBytes(env.Root() / "update.key", keygen.out);

    const std::string program = "#!/bin/sh\necho 3.1\n";
    test::WriteFileBytes(env.Root() / "fretwise-3.1", program);
    const ToolRun sign = Tool("sign-update " + Path("update.key") + " " + Path("fretwise-3.1") + " 3.1");
    ASSERT_EQ(sign.status, 0);
    ASSERT_EQ(sign.out.rfind("!FRWFileSignature=", 0), 0u) << sign.out;
    ASSERT_EQ(sign.out.back(), '\n');
    // Cuts off the 18 characters of "!FRWFileSignature=" and the line feed at the end, 19 in all,
    // which leaves the bare signature.
    const std::string signature = sign.out.substr(18, sign.out.size() - 19);

    SetUpdatePublicKeyForTests(publicKey);
    EXPECT_EQ(CheckUpdateSignature(program, "3.1", signature), SignatureCheck::Valid);
    // As numbers 3.1 and 3.10 are equal, but the signature covers the version as text, so it holds
    // for one spelling only.
    EXPECT_EQ(CheckUpdateSignature(program, "3.10", signature), SignatureCheck::Wrong);
    EXPECT_EQ(CheckUpdateSignature(program, "3.0", signature), SignatureCheck::Wrong);
    // One byte more or one byte less is enough to make the signature wrong.
    EXPECT_EQ(CheckUpdateSignature(program + " ", "3.1", signature), SignatureCheck::Wrong);
    EXPECT_EQ(CheckUpdateSignature(program.substr(1), "3.1", signature), SignatureCheck::Wrong);
    // The public key of another pair must refuse a signature that was valid a moment ago.
    SetUpdatePublicKeyForTests(Field(Tool("keygen").out, "public-key="));
    EXPECT_EQ(CheckUpdateSignature(program, "3.1", signature), SignatureCheck::Wrong);
}

TEST_F(UpdateCommandsTest, WhatCannotBeSignedExitsWithAReasonAndPrintsNothing)
{
    const ToolRun keygen = Tool("keygen");
    test::WriteFileBytes(env.Root() / "update.key", keygen.out);
    test::WriteFileBytes(env.Root() / "no-secret.key",
                         "public-key=" + Field(keygen.out, "public-key=") + "\n");
    // Both halves are well formed but come from different pairs, so only a check of one against
    // the other can find the mistake.
    test::WriteFileBytes(env.Root() / "mismatched.key",
                         "public-key=" + Field(Tool("keygen").out, "public-key=") +
                             "\nsecret-key=" + Field(keygen.out, "secret-key=") + "\n");
    test::WriteFileBytes(env.Root() / "short.key", "secret-key=AAAA\n");
    test::WriteFileBytes(env.Root() / "program", "new");
    struct Case
    {
        std::string arguments;
        int status;
    };
    // Wrong words give 2; keys and files that cannot be used give 1. The shell strips line feeds
    // from the end of "$(...)" but not a carriage return, so the printf case does hand over a
    // version that ends in one.
    const std::vector<Case> cases = {
        {"sign-update", 2},
        {"sign-update " + Path("update.key") + " " + Path("program"), 2},
        {"sign-update " + Path("update.key") + " " + Path("program") + " 3.1 extra", 2},
        {"sign-update " + Path("update.key") + " " + Path("program") + " beta", 2},
        {"sign-update " + Path("update.key") + " " + Path("program") + " ''", 2},
        {"sign-update " + Path("update.key") + " " + Path("program") + " \"$(printf '3.1\\r')\"", 2},
        {"sign-update " + Path("none.key") + " " + Path("program") + " 3.1", 1},
        {"sign-update " + Path("no-secret.key") + " " + Path("program") + " 3.1", 1},
        {"sign-update " + Path("mismatched.key") + " " + Path("program") + " 3.1", 1},
        {"sign-update " + Path("short.key") + " " + Path("program") + " 3.1", 1},
        {"sign-update " + Path("update.key") + " " + Path("none") + " 3.1", 1},
        {"keygen extra", 2},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
}

// The usage names the signed message as the program builds it.
TEST_F(UpdateCommandsTest, TheUsageNamesTheSignedMessage)
{
    const ToolRun help = Tool("sign-update --help");
    EXPECT_EQ(help.status, 0);
    std::string context(kUpdateSignatureContext);
    // The context ends in a line feed, which the usage shows as the two characters \n; it is taken
    // off here and put back in each form below.
    context.pop_back();
    EXPECT_NE(help.out.find("\"" + context + "\\n\" VERSION \"\\n\" SIZE \"\\n\" FILE"), std::string::npos)
        << help.out;
    // The 3 is the size of "abc" in bytes, between the version and the content.
    EXPECT_EQ(UpdateSignedMessage("3.1", "abc"), context + "\n3.1\n3\nabc");
}

} // namespace
} // namespace fw
