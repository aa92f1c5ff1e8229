// fretwise-tool chordpro and chords-over-lyrics, run as a user runs them, and what another
// ChordPro reader (chordii, when it is installed) makes of the ChordPro they write.
#include "corpus.h"
#include "engine/chordpro_convert.h"
#include "tool_shell.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

using ChordProToolTest = fw::test::ToolShellTest;
using fw::test::ReadFile;
using fw::test::ToolRun;

TEST_F(ChordProToolTest, BothCommandsWriteTheConversionOnStandardOutput)
{
    const std::string song = "Amazing Grace\r\n\r\nG       C\r\nAmazing grace\r\nChorus:\r\nD\r\nla\r";
    const std::string asTheViewHoldsIt = song + "\n"; // the lone carriage return ends a line
    const std::string path = File("grace.crd", song);
    const ToolRun chordPro = Tool("chordpro " + path);
    ASSERT_EQ(chordPro.status, 0) << chordPro.err;
    EXPECT_EQ(chordPro.err, "");
    EXPECT_EQ(chordPro.out, fw::ToChordPro(asTheViewHoldsIt));
    EXPECT_EQ(chordPro.out,
              "{title: Amazing Grace}\r\n\r\n[G]Amazing [C]grace\r\n{start_of_chorus: Chorus:}\r\n"
              "[D]la\r\n{end_of_chorus}\r\n");
    const ToolRun fromInput = Tool("chordpro -", song);
    EXPECT_EQ(fromInput.out, chordPro.out);

    const ToolRun back = Tool("chords-over-lyrics " + File("grace.cho", chordPro.out));
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, asTheViewHoldsIt);
    EXPECT_EQ(Tool("chords-over-lyrics -", chordPro.out).out, asTheViewHoldsIt);
}

TEST_F(ChordProToolTest, UsageErrorsAndMissingFiles)
{
    struct Case
    {
        std::string arguments;
        int status;
        std::string error;
    };
    for (const Case& c :
         {Case{"chordpro", 2, "fretwise-tool: chordpro: missing FILE\n"},
          {"chordpro a b", 2, "fretwise-tool: chordpro: unexpected argument 'b'\n"},
          {"chords-over-lyrics --wide x", 2, "fretwise-tool: chords-over-lyrics: unknown option '--wide'\n"},
          {"chordpro " + (m_dir / "none.crd").string(), 1, ""}}) {
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        if (!c.error.empty())
            EXPECT_EQ(run.err, c.error) << c.arguments;
        else
            EXPECT_NE(run.err.find("fretwise-tool: "), std::string::npos) << run.err;
    }
    EXPECT_EQ(Tool("chordpro --help").out.rfind("usage: fretwise-tool chordpro FILE\n", 0), 0u);
}

// chordii's warnings, each without the file and line it names; a chord chordii has no diagram
// for ("chord 'F2' has never been defined") is no fault of the text.
std::set<std::string> ChordiiWarnings(const std::string& output)
{
    std::set<std::string> warnings;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WARNING:", 0) != 0 || line.find("has never been defined") != std::string::npos)
            continue;
        warnings.insert(line.substr(0, line.find(" in file")));
    }
    return warnings;
}

bool ChordiiInstalled()
{
    return std::system("command -v chordii >/dev/null 2>&1") == 0;
}

// The ChordPro fretwise-tool writes for every song of the corpus (a ChordPro song read as chords
// over lyrics first) reads in chordii as well as the song itself does: chordii ends well and
// warns of nothing it does not warn of for the song. A few songs hold {define} lines that chordii
// cannot read at all (it crashes on them as they stand); their ChordPro holds the same lines.
TEST_F(ChordProToolTest, ChordiiReadsTheChordProOfEveryCorpusSong)
{
    FW_SKIP_WITHOUT_CORPUS();
    if (!ChordiiInstalled())
        GTEST_SKIP() << "chordii is not installed (setup.sh installs it)";
    std::size_t songs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FW_CORPUS_DIR)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name == "LICENSE" || name == "INVENTORY.tsv" || name == "SOURCES.md")
            continue;
        const std::string original = entry.path().string();
        const std::string song = File("song.crd", fw::ToChordsOverLyrics(ReadFile(entry.path())));
        const ToolRun chordPro = Tool("chordpro " + song);
        ASSERT_EQ(chordPro.status, 0) << original << ": " << chordPro.err;
        const std::string written = File("song.cho", chordPro.out);
        const ToolRun ours = Shell("chordii -o /dev/null " + written);
        const ToolRun theirs = Shell("chordii -o /dev/null " + Quoted(original));
        if (theirs.status == 0) {
            EXPECT_EQ(ours.status, 0) << original << "\n" << ours.err;
        }
        for (const std::string& warning : ChordiiWarnings(ours.err)) {
            const std::set<std::string> known = ChordiiWarnings(theirs.err);
            EXPECT_TRUE(known.count(warning) == 1) << original << ": " << warning;
        }
        ++songs;
    }
    EXPECT_GT(songs, 60u);
}

} // namespace
