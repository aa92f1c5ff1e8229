// fretwise-tool's song commands, run as a user runs them: the real binary on real files.
#include "engine/song_analysis.h"
#include "engine/transposition.h"
#include "tool_shell.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define FW_TEST_UNDER_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FW_TEST_UNDER_ASAN
#endif
#endif

namespace {

using fw::test::ReadFile;
using fw::test::ToolRun;

// Each test has a folder of its own, named by the process and the test and removed at its end, so
// tests can run side by side and use the same file names.
class ToolTest : public fw::test::ToolShellTest
{
protected:
    // Gives the path of the written file without shell quotes, and the tests put it into a command
    // line as it is, so `name` must hold nothing that the shell would split or expand. A second
    // call with the same name overwrites the file: a path kept from an earlier call then leads to
    // the new bytes.
    std::string Song(const std::string& bytes, const std::string& name = "song.crd")
    {
        return File(name, bytes);
    }
};

TEST_F(ToolTest, ScanPrintsTheAnalysisAsJson)
{
    // The text mixes CR LF ends with a lone CR at its very end, so the offsets checked below hold
    // only if they count the bytes of the completed text.
    const std::string text =
        "Tempo : 96 bpm\r\nStrumVerse : X/X/\r\n[StrumVerse]\r\nC/G.. Am \"x\\\r\nCapo: 3\r";
    const ToolRun run = Tool("scan " + Song(text));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto json = nlohmann::json::parse(run.out);
    const std::string song = text + "\n"; // the lone CR at the end becomes CR LF
    // The three lines before the chord take 16, 19 and 14 bytes, their CR LF included, so "C/G"
    // starts at 49 and ends at 52. The two dots after it are left out of the range, but they go
    // with the duration of 3.
    const std::size_t c = song.find("C/G");
    EXPECT_EQ(json["chords"][0], nlohmann::json({{"name", "C"},
                                                 {"bass", "G"},
                                                 {"start", c},
                                                 {"end", c + 3},
                                                 {"root", 0},
                                                 {"duration", 3},
                                                 {"minor", false}}));
    EXPECT_EQ(json["chords"][1]["name"], "Am");
    EXPECT_EQ(json["chords"][1]["minor"], true);
    EXPECT_EQ(json["chordsUsed"], nlohmann::json::parse(R"(["C","Am"])"));
    EXPECT_EQ(json["cellCounts"].size(), 96u);
    EXPECT_EQ(json["cellCounts"][0], 1);
    EXPECT_EQ(json["tempo"], 96);
    // 16 is the length in a song that names no time; the 3/4 song of the next test gives 12.
    EXPECT_EQ(json["chordLength"], 16);
    EXPECT_EQ(json["capo"], "3");
    EXPECT_EQ(json["strumPatterns"], nlohmann::json::parse(R"({"Verse":"X/X/"})"));
    EXPECT_EQ(json["pickPatterns"], nlohmann::json::object());
    // The use is placed at the name inside the brackets, one byte after "[". The search includes
    // the closing bracket because "StrumVerse" alone would be found earlier, in the line that
    // defines the pattern.
    EXPECT_EQ(json["strumUses"],
              nlohmann::json::array({{{"name", "Verse"}, {"offset", song.find("StrumVerse]")}}}));
    EXPECT_EQ(json["pickUses"], nlohmann::json::array());
    EXPECT_EQ(json["title"], "");
    EXPECT_EQ(json["declaredKey"], "");
    EXPECT_EQ(json["key"], 0);
    EXPECT_EQ(json["keyName"], "C Major / A Minor");
    // The checks above touch all fourteen keys, so a key added to the output fails here until this
    // test covers it too.
    EXPECT_EQ(json.size(), 14u) << "exactly the documented keys";
}

TEST_F(ToolTest, ChordProDirectivesGiveTheTitleKeyTempoAndCapo)
{
    // Each directive must reach its own field, and the D in "{key: D}" must not count as a chord:
    // chordsUsed starts with the G of the lyric line.
    const std::string path = Song("{title: Amazing Grace}\n{key: D}\n{tempo: 90}\n{capo: 2}\n{time: 3/4}\n"
                                  "[G]Amazing [C]grace, how [G]sweet the [D]sound\n",
                                  "song.cho");
    const ToolRun scan = Tool("scan " + path);
    ASSERT_EQ(scan.status, 0) << scan.err;
    const auto json = nlohmann::json::parse(scan.out);
    EXPECT_EQ(json["title"], "Amazing Grace");
    EXPECT_EQ(json["declaredKey"], "D");
    EXPECT_EQ(json["tempo"], 90);
    EXPECT_EQ(json["capo"], "2");
    EXPECT_EQ(json["chordLength"], 12);
    // The key is a number of semitones above C, so D is 2.
    EXPECT_EQ(json["key"], 2);
    EXPECT_EQ(json["chordsUsed"], nlohmann::json::parse(R"(["G","C","D"])")) << "the key is no chord";
    const ToolRun key = Tool("key " + path);
    // The key command prints the same number and name that scan gives as "key" and "keyName", with
    // a tab between them.
    EXPECT_EQ(key.out, "2\tD Major / B Minor\n");
}

TEST_F(ToolTest, ScanEscapesEveryByteOfTheSong)
{
    // The zero byte is added as a char of its own, because a string built from a literal would end
    // at it and lose the "A" behind it.
    const std::string text = std::string("Capo:\"\\\x7f\x01 PickA\"B: 1\x1f StrumQ\\\": x") + '\0' + "A";
    const ToolRun run = Tool("scan " + Song(text));
    ASSERT_EQ(run.status, 0) << run.err;
    // The parse is a check in itself: the parser throws on a raw control character or an unescaped
    // quote inside a string.
    const auto json = nlohmann::json::parse(run.out);
    // The value ends before byte 1, while the quote, the backslash and byte 127 belong to it. In
    // the same way the pick pattern below ends before byte 31.
    EXPECT_EQ(json["capo"], "\"\\\x7f");
    EXPECT_EQ(json["pickPatterns"]["A\"B"], "1");
    EXPECT_EQ(json["strumPatterns"]["Q\\\""], "x");
    // The last chord is the "A" after the zero byte, so the tool must read by length and not stop
    // at a zero. There is no CR in the text, so offsets in the file and in the song agree.
    EXPECT_EQ(json["chords"].back()["start"], text.size() - 1);
}

TEST_F(ToolTest, TransposeWritesTheSongByteForByte)
{
    // Byte E9 followed by "t" is not valid UTF-8, so a tool that decoded its input could not give
    // these bytes back.
    const std::string path = Song("G D Em C\nA man said\r\nBb/F \xe9t\xe9\rend");
    const std::string song = "G D Em C\nA man said\r\nBb/F \xe9t\xe9\r\nend"; // as the song view holds it
    struct Case
    {
        std::string shift;
        // Holds shifts beyond 32 bits. -9000000000 is a multiple of 12 and so moves nothing, but
        // cut to 32 bits it would be -410065408, which moves every chord down by 4.
        long long value;
    };
    for (const Case& c :
         {Case{"2", 2}, {"-1", -1}, {"+3", 3}, {"13", 13}, {"0", 0}, {"-9000000000", -9000000000}}) {
        const ToolRun run = Tool("transpose " + c.shift + " " + path);
        ASSERT_EQ(run.status, 0) << c.shift << ": " << run.err;
        EXPECT_EQ(run.out, fw::TransposeText(song, c.value)) << c.shift;
    }
    const ToolRun up = Tool("transpose 2 " + path);
    // The expected text is spelled out here, so that the tool and the engine cannot be wrong
    // together. The "A" that begins the lyric line counts as a chord and becomes B, and since the
    // file mixes its line ends, the lone line feed comes out as CR LF.
    EXPECT_EQ(up.out, "A E F#m D\r\nB man said\r\nC/G \xe9t\xe9\r\nend");
    // A FILE of "-" means standard input, which must give the same bytes as the file did.
    EXPECT_EQ(Tool("transpose 2 -", "G D Em C\nA man said\r\nBb/F \xe9t\xe9\rend").out, up.out);
}

TEST_F(ToolTest, LowerAndKey)
{
    // The "a" of "a man" is raised like the chords, while the last line, already in capitals, has
    // to come through unchanged.
    const std::string path = Song("am f c g\na man\nG G C D G Em\n");
    EXPECT_EQ(Tool("lower " + path).out, "Am F C G\nA man\nG G C D G Em\n");
    // This writes song.crd again, so `path` no longer leads to the three lines above and must not
    // be used after this point.
    EXPECT_EQ(Tool("lower " + Song("am f\r\nc g\n")).out, "Am F\r\nC G\r\n");
    EXPECT_EQ(Tool("key " + Song("G G C D G Em")).out, "7\tG Major / E Minor\n");
    // An empty song is no error: it gets key 0, the same answer as a song in C.
    EXPECT_EQ(Tool("key " + Song("")).out, "0\tC Major / A Minor\n");
}

// A song's own line ends come back: line feeds stay line feeds; CR LF and mixed ones get CR LF.
TEST_F(ToolTest, TransposeAndLowerKeepASongsLineFeeds)
{
    struct Case
    {
        std::string song;
        std::string transposed;
    };
    // The four songs differ only in their line ends. One CR anywhere, even a lone one, is enough
    // to turn every end into CR LF; only the song without any CR keeps its line feeds.
    const Case cases[] = {
        {"G D Em C\nA man said\n", "A E F#m D\nB man said\n"},
        {"G D Em C\r\nA man said\r\n", "A E F#m D\r\nB man said\r\n"},
        {"G D Em C\r\nA man said\n", "A E F#m D\r\nB man said\r\n"},
        {"G D Em C\rA man said\n", "A E F#m D\r\nB man said\r\n"}, // a lone CR is CR LF to the song
    };
    for (const Case& c : cases) {
        const std::string path = Song(c.song);
        EXPECT_EQ(Tool("transpose 2 " + path).out, c.transposed) << c.song;
        EXPECT_EQ(Tool("transpose 2 -", c.song).out, c.transposed) << c.song;
        // Keeping columns changes nothing here. Em fills columns 4 and 5 and C stands at 7; F#m
        // fills 4 to 6, and as one space must stay between two chords, D moves to 8, just as
        // without the option.
        EXPECT_EQ(Tool("transpose --keep-columns 2 " + path).out, c.transposed) << c.song;
    }
    // Transposing by 0 gives back a file with line feeds and no name to respell.
    const std::string file = "G       D\nSome words here\n\n[C]Inline\n";
    EXPECT_EQ(Tool("transpose 0 " + Song(file)).out, file);
    EXPECT_EQ(Tool("transpose 0 --keep-columns " + Song(file)).out, file);
}

TEST_F(ToolTest, TransposeKeepingColumnsKeepsChordsAboveTheirWords)
{
    // The chords stand at columns 0, 8, 17 and 25, with room between them for longer names.
    const std::string path = Song("C       G        Am      F\nWhen I find myself in times of trouble\n");
    const ToolRun kept = Tool("transpose --keep-columns 1 " + path);
    ASSERT_EQ(kept.status, 0) << kept.err;
    // Each name that grew takes its extra letter out of the spaces behind it, so the chords still
    // start at 0, 8, 17 and 25. Without the option, below, the spaces stay and the chords drift to
    // 0, 9, 19 and 28.
    EXPECT_EQ(kept.out, "C#      G#       Bbm     F#\nWhen I find myself in times of trouble\n");
    EXPECT_EQ(Tool("transpose 1 " + path).out,
              "C#       G#        Bbm      F#\nWhen I find myself in times of trouble\n");
    // Options may stand anywhere, and a negative shift is a shift.
    EXPECT_EQ(Tool("transpose 1 " + path + " --keep-columns").out, kept.out);
    // -11 and 1 are an octave apart and so give the same names. The word begins with a dash but is
    // a number, so it must be taken as the shift and not as an unknown option.
    EXPECT_EQ(Tool("transpose --keep-columns -11 " + path).out, kept.out);
    // The input has line feeds only, which the tool keeps, so the engine is asked to leave the
    // line ends as written for the two to agree.
    EXPECT_EQ(Tool("transpose --keep-columns -1 -", kept.out).out,
              fw::TransposeKeepingColumns(kept.out, -1, fw::LineEnds::AsWritten));
}

TEST_F(ToolTest, NumbersAndBackAgain)
{
    // In G the chords G, C/E and D7 are 1, 4/6 and 5 with its own suffix 7, which reads as "57";
    // Bb, three semitones above G, is the lowered third, "b3".
    const std::string song = "{key: G}\nG       C/E     D7\nAmazing grace, how sweet\n[Em]the [Bb]sound\n";
    const std::string path = Song(song);
    const ToolRun numbers = Tool("numbers " + path);
    ASSERT_EQ(numbers.status, 0) << numbers.err;
    EXPECT_EQ(numbers.out, "{key: G}\n1       4/6     57\nAmazing grace, how sweet\n[6m]the [b3]sound\n");
    // Roman numbers show a minor chord by small letters, so 6m becomes vi without an "m". IV/6 is
    // one letter longer than C/E and gives up one space, which keeps V7 in the column of D7.
    EXPECT_EQ(Tool("numbers --roman " + path).out,
              "{key: G}\nI       IV/6    V7\nAmazing grace, how sweet\n[vi]the [bIII]sound\n");
    // --key goes before the song's own key line: counted from C, G is 5 and D7 is 2 with its 7.
    // The key line itself stays as it was.
    EXPECT_EQ(Tool("numbers --key C " + path).out,
              "{key: G}\n5       1/3     27\nAmazing grace, how sweet\n[3m]the [b7]sound\n");
    // Without a key line the detected key counts: C G C F is in C.
    EXPECT_EQ(Tool("numbers -", "C G C F\n").out, "1 5 1 4\n");

    // The numbered song needs a name of its own, because song.crd is read again through `path`
    // further down.
    const std::string numbered = Song(numbers.out, "numbers.crd");
    EXPECT_EQ(Tool("numbers --to-key G " + numbered).out, song);
    // Naming another key transposes the song on the way back, and the key line is rewritten to
    // match, so a later run counts from A.
    EXPECT_EQ(Tool("numbers --to-key A " + numbered).out,
              "{key: A}\nA       D/F#    E7\nAmazing grace, how sweet\n[F#m]the [C]sound\n");
    const std::string roman = Song(Tool("numbers --roman " + path).out, "roman.crd");
    // --to-key is not told which style it gets: the same option reads 6m and vi.
    EXPECT_EQ(Tool("numbers --to-key G " + roman).out, song);
}

TEST_F(ToolTest, AnyBytesAreASong)
{
    // Every byte value once, in order, so zero bytes, control characters and bytes that are not
    // valid UTF-8 all reach the tool.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // The length is given because the string would otherwise end at its first zero byte. It places
    // a chord between two zero bytes at the very end.
    bytes += std::string("\0C\0", 3);
    // Byte 13 is followed by 14, so it is a lone CR that the song text completes to CR LF.
    std::string song = bytes;
    song.insert(14, "\n");
    const ToolRun scan = Tool("scan " + Song(bytes));
    ASSERT_EQ(scan.status, 0) << scan.err;
    // The engine is given the completed text, as the tool completes its input itself; with `bytes`
    // the two would work on different songs.
    EXPECT_EQ(nlohmann::json::parse(scan.out)["chords"].size(), fw::ScanSong(song).chords.size());
    EXPECT_EQ(Tool("transpose 5 " + Song(bytes)).out, fw::TransposeText(song, 5));

    std::string big;
    // Goes on until the song has passed 50 MB.
    while (big.size() < (50u << 20))
        big += "C   G   Am   F\r\nla la la la, a long line of lyrics under the chords\r\n";
    const std::string path = Song(big, "big.crd");
    const ToolRun bigScan = Tool("scan " + path);
    ASSERT_EQ(bigScan.status, 0) << bigScan.err;
    std::size_t chords = 0;
    // Chords are counted in the raw text, by the opening of their objects, without parsing the
    // whole output. Entries of strumUses open in the same way, so the count is right only for a
    // song without pattern uses, such as this one.
    for (std::size_t at = bigScan.out.find("{\"name\""); at != std::string::npos;
         at = bigScan.out.find("{\"name\"", at + 1))
        ++chords;
    EXPECT_EQ(chords, fw::ScanSong(big).chords.size());
    EXPECT_EQ(Tool("transpose 2 " + path).out, fw::TransposeText(big, 2));
}

TEST_F(ToolTest, ALargeSongIsTransposedAsAWholeWhateverItsLines)
{
    // The tool works on pieces of about a megabyte that end after a line feed: line feeds and
    // carriage returns on both sides of every piece's end, a line longer than a piece, and lone
    // carriage returns are read as for the whole text.
    std::string song;
    // The six lines take 33 bytes together. "Bb\r" followed by "\r\n" puts a lone CR right before
    // a CR LF, and the last line has a lone CR in its middle.
    const std::string lines[] = {"Am C/G.. D\r\n", "a man\n", "\n", "Bb\r", "\r\n", "F#m7 x\rG\n"};
    // Stops once the song has passed 2.5 MB, enough for more than one piece.
    for (std::size_t i = 0; song.size() < (5u << 19); ++i) {
        song += lines[i % std::size(lines)];
        // At this point the song has about 110 KB, so the line of 1.5 million letters is in before
        // the loop ends, and it cannot fit into one piece. The chord at its end shows whether the
        // tail of such a line is still read rightly.
        if (i == 20000)
            song += std::string(1500000, 'C') + " Db\n";
    }
    const std::string path = Song(song, "pieces.crd");
    std::string completed;
    // Does by hand what the tool does to its input: a CR at the end or before anything but a line
    // feed gets a line feed. "Bb\r\r\n" becomes "Bb\r\n\r\n", as only the first CR stands alone.
    for (std::size_t i = 0; i < song.size(); ++i) {
        completed += song[i];
        if (song[i] == '\r' && (i + 1 == song.size() || song[i + 1] != '\n'))
            completed += '\n';
    }
    EXPECT_EQ(Tool("transpose 5 " + path).out, fw::TransposeText(completed, 5));
    EXPECT_EQ(Tool("lower " + path).out, fw::ReplaceLowerCaseChords(completed));
    const ToolRun scan = Tool("scan " + path);
    ASSERT_EQ(scan.status, 0) << scan.err;
    const fw::SongAnalysis expected = fw::ScanSong(completed);
    std::size_t chords = 0;
    for (std::size_t at = scan.out.find("{\"name\""); at != std::string::npos;
         at = scan.out.find("{\"name\"", at + 1))
        ++chords;
    EXPECT_EQ(chords, expected.chords.size());
    // The last chord shows whether offsets count from the start of the song and not of a piece.
    // The object has no braces within it, so the next "}" closes it and the cut-out text parses by
    // itself.
    const std::size_t last = scan.out.rfind("{\"name\"");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(scan.out.substr(last, scan.out.find('}', last) + 1 - last))["start"],
              expected.chords.back().start);
}

TEST_F(ToolTest, BadInputGetsOneLineAndStatusTwo)
{
    const std::string song = Song("C G");
    struct Case
    {
        std::string arguments;
        std::string message;
    };
    // A usage error is told from the words alone and names the first thing that is wrong:
    // "transpose" without words lacks its shift, and only with a shift is the file missed. A
    // shortened option such as --keep is not accepted, and a shift too large for 64 bits gets the
    // same message as one that is no number.
    const Case cases[] = {
        {"", "fretwise-tool: missing COMMAND (see fretwise-tool --help)\n"},
        {"strum " + song, "fretwise-tool: unknown command 'strum' (see fretwise-tool --help)\n"},
        {"scan", "fretwise-tool: scan: missing FILE\n"},
        {"scan " + song + " extra", "fretwise-tool: scan: unexpected argument 'extra'\n"},
        {"scan --verbose " + song, "fretwise-tool: scan: unknown option '--verbose'\n"},
        {"transpose x " + song, "fretwise-tool: transpose: the shift 'x' is not a whole number\n"},
        {"transpose 1.5 " + song, "fretwise-tool: transpose: the shift '1.5' is not a whole number\n"},
        {"transpose 99999999999999999999 " + song,
         "fretwise-tool: transpose: the shift '99999999999999999999' is not a whole number\n"},
        {"transpose", "fretwise-tool: transpose: missing shift N\n"},
        {"transpose 2", "fretwise-tool: transpose: missing FILE\n"},
        {"transpose --keep " + song, "fretwise-tool: transpose: unknown option '--keep'\n"},
        {"transpose 2 -x", "fretwise-tool: transpose: unknown option '-x'\n"},
        {"transpose 2 " + song + " extra", "fretwise-tool: transpose: unexpected argument 'extra'\n"},
        {"numbers", "fretwise-tool: numbers: missing FILE\n"},
        {"numbers --to-key H " + song,
         "fretwise-tool: numbers: --to-key 'H' is not a key (C, F#, Bb, Em ...)\n"},
        {"numbers --key", "fretwise-tool: --key needs a value\n"},
        {"numbers --to-key G --roman " + song,
         "fretwise-tool: numbers: --to-key reads numbers of either style, in no key of their own\n"},
        {"key", "fretwise-tool: key: missing FILE\n"},
    };
    for (const Case& c : cases) {
        // Standard output must stay empty, so that a script that reads it cannot take an error for
        // a result.
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(run.err, c.message) << c.arguments;
    }
}

TEST_F(ToolTest, WhatCannotBeReadOrWrittenGetsOneLineAndStatusOne)
{
    const std::string song = Song("C G");
    // Never created, so opening it fails. The folder in the second case can be opened but not
    // read, which is why its message differs.
    const std::string missing = (m_dir / "missing.crd").string();
    struct Case
    {
        std::string arguments;
        // Comes last on the command line and so replaces the redirection into the test's stdout
        // file. That file is still created, but empty, so in those cases `out` is empty whatever
        // the tool does.
        std::string redirect;
        std::string message;
    };
    // Linux fails every write to /dev/full for lack of space. Even the short help text must be
    // noticed as lost, and with ">&-" the tool starts with no standard output at all.
    const std::string full = "fretwise-tool: cannot write to standard output: No space left on device\n";
    const Case cases[] = {
        {"scan " + missing, "", "fretwise-tool: cannot open " + missing + ": No such file or directory\n"},
        {"key " + m_dir.string(), "", "fretwise-tool: cannot read " + m_dir.string() + ": Is a directory\n"},
        {"transpose 2 " + song, ">/dev/full", full},
        {"--help", ">/dev/full", full},
        {"scan --help", ">&-", "fretwise-tool: cannot write to standard output: Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.arguments, "", c.redirect);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(run.err, c.message) << c.arguments;
    }
}

// Runs the tool with its standard output on a pipe that nobody reads any more.
ToolRun ToClosedPipe(const std::vector<std::string>& arguments, const std::filesystem::path& errFile)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    ::close(fds[0]);
    // The reading end is closed before the fork, so no process holds it when the tool starts, and
    // its first write is sure to fail.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], 1);
        // The file is emptied when opened, so each run's `err` holds only its own message.
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        // execv wants pointers to char that may be changed but leaves the text alone, hence the
        // casts. The pointers lead into `arguments`, which must live until the call.
        std::vector<char*> argv{const_cast<char*>(FW_TOOL_PATH)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        // The null pointer ends the list for execv. That call returns only if it fails, and then
        // the child leaves with 127 at once, without running on as a second copy of the tests.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A tool ended by a signal gives 128 plus its number. Broken pipe is signal 13, so a tool that
    // let it kill itself would give 141 and not the 1 that the test expects.
    return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), "", ReadFile(errFile)};
}

TEST_F(ToolTest, AClosedPipeIsAFailureWithItsLine)
{
    const std::string song = Song(std::string(1 << 20, 'C'));
    // transpose has a megabyte to write and --help only a few lines, so the failure must be
    // noticed for long and short output alike.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"transpose", "1", song}, {"scan", song}, {"--help"}}) {
        const ToolRun run = ToClosedPipe(arguments, m_dir / "stderr");
        EXPECT_EQ(run.status, 1) << arguments[0];
        EXPECT_EQ(run.err, "fretwise-tool: cannot write to standard output: Broken pipe\n") << arguments[0];
    }
}

TEST_F(ToolTest, RunningOutOfMemorySaysSo)
{
#ifdef FW_TEST_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer ends the process on a failed allocation instead of throwing";
#endif
    // A sparse file of 768 MB, read whole by a tool whose address space is bounded.
    const auto big = m_dir / "huge.crd";
    std::ofstream(big).close();
    // The file grows to its full length without its zeros being stored, so it takes hardly any
    // space on the disk.
    std::filesystem::resize_file(big, 768ull << 20);
    // The limit is in units of 1024 bytes, about 390 MB, roughly half of the file. It is set in a
    // shell of its own and so binds the tool but not the test program. The whole command goes
    // between single quotes, so its paths must hold none.
    const std::string command = "ulimit -v 400000; " + std::string(FW_TOOL_PATH) + " transpose 1 " +
                                big.string() + " >/dev/null 2>" + (m_dir / "err").string();
    const int raw = std::system(("sh -c '" + command + "'").c_str());
    EXPECT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(ReadFile(m_dir / "err"), "fretwise-tool: out of memory\n");
}

TEST_F(ToolTest, HelpPrintsUsage)
{
    const ToolRun top = Tool("--help");
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("transpose [--keep-columns] N FILE"), std::string::npos);
    EXPECT_NE(top.out.find("numbers [--roman] [--key KEY] FILE"), std::string::npos);
    const ToolRun transpose = Tool("transpose --help");
    EXPECT_EQ(transpose.status, 0);
    // A match at position 0 means that the usage line comes first.
    EXPECT_EQ(transpose.out.rfind("usage: fretwise-tool transpose [--keep-columns] N FILE\n", 0), 0u);
    // A request for help counts even after a complete set of arguments.
    EXPECT_EQ(Tool("scan " + Song("C") + " --help").status, 0);
    EXPECT_NE(top.out.find("Exit status: 0 on success, 1 when something could not be read, written or "
                           "reached\n(or a command found nothing to do), 2 for a usage error.\n"),
              std::string::npos);
    // After "--" every word is a value, help requests too.
    const ToolRun value = Tool("scan -- -h");
    // Taken as a request for help, the word would have given status 0 and the usage on standard
    // output.
    EXPECT_EQ(value.status, 2);
    EXPECT_EQ(value.out, "");
}

TEST_F(ToolTest, VersionPrintsTheProgramsVersion)
{
    const ToolRun version = Tool("--version");
    EXPECT_EQ(version.status, 0);
    // The whole line is compared, so this text has to change together with the program's version.
    EXPECT_EQ(version.out, "fretwise-tool 3.01\n");
    EXPECT_EQ(version.err, "");
}

} // namespace
