// fretwise-tool capo, run as a user runs it: the real binary on real files.
#include "audio/tool_run.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fw {
namespace {

// Runs the capo command on small songs and checks its exit status, standard output and standard
// error. Song writes each text in binary mode, so its \r\n line ends reach the tool unchanged, and
// returns the path to pass as an argument. The stream is a temporary, closed at the end of its
// statement, so the file is complete before the tool reads it. Each test names its own scratch
// folder.
std::string Song(const std::filesystem::path& folder, const std::string& name, const std::string& text)
{
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

constexpr const char* kEFlatSong = "Eb        Ab     Bb\r\nSome words here\r\nCm   Ab   Bb   Eb\r\n";

TEST(CapoTool, PrintsThePositionsEasiestFirst)
{
    const auto scratch = test::ScratchFolder("capo-table");
    const auto result = test::RunTool({"capo", Song(scratch, "eb.crd", kEFlatSong)}, scratch);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // A score adds up the cost of every chord as often as it is played. With the capo at 1, D, G
    // and A cost 1 and sound twice each, and Bm costs 2 once: 6 + 2 = 8. Equal scores go to the
    // lower capo, so 1 stands before 8 and 3 before 6.
    EXPECT_EQ(result.out, "Capo  Score  Chords played\n"
                          "   1      8  D G A Bm  (best)\n"
                          "   8      8  G C D Em\n"
                          "   3     11  C F G Am\n"
                          "   6     11  A D E F#m\n"
                          "   4     19  B E F# G#m\n"
                          "   5     19  Bb Eb F Gm\n"
                          "   0     21  Eb Ab Bb Cm\n"
                          "   2     21  C# F# G# Bbm\n"
                          "   7     21  G# C# Eb Fm\n"
                          "   9     21  F# B C# Ebm\n");
}

TEST(CapoTool, JsonHoldsTheSameAdvice)
{
    const auto scratch = test::ScratchFolder("capo-json");
    const std::string song = Song(scratch, "eb.crd", kEFlatSong);
    const auto result = test::RunTool({"capo", song, "--json"}, scratch);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["best"], 1);
    // Stops here on a wrong count, since the checks below index into the array.
    ASSERT_EQ(json["positions"].size(), 10u);
    EXPECT_EQ(json["positions"][0],
              nlohmann::json::parse(R"({"capo":1,"chords":["D","G","A","Bm"],"score":8})"));
    // No capo comes seventh: six positions score less, and of the four that score 21 it has the
    // lowest number.
    EXPECT_EQ(json["positions"][6],
              nlohmann::json::parse(R"({"capo":0,"chords":["Eb","Ab","Bb","Cm"],"score":21})"));
    // The table's rows in the same order.
    const auto table = test::RunTool({"capo", song}, scratch).out;
    // Starts after the header line.
    std::size_t at = table.find('\n') + 1;
    for (const auto& position : json["positions"]) {
        const std::size_t end = table.find('\n', at);
        const std::string row = table.substr(at, end - at);
        EXPECT_EQ(std::stoi(row.substr(0, 4)), position["capo"].get<int>()) << row;
        // The score is right-aligned and ends at column 10, so these seven characters hold it with
        // spaces around it, which stoll skips or stops at.
        EXPECT_EQ(std::stoll(row.substr(5, 7)), position["score"].get<long long>()) << row;
        at = end + 1;
    }
    EXPECT_EQ(result.out.back(), '\n');
}

TEST(CapoTool, TheTuningAndTheStretchCount)
{
    const auto scratch = test::ScratchFolder("capo-tuning");
    const std::string plain = Song(scratch, "plain.crd", "D G A Bm\r\n");
    const std::string tuned = Song(scratch, "tuned.crd", "Tuning : Open D\r\nD G A Bm\r\n");
    const auto standard = test::RunTool({"capo", plain, "--json"}, scratch);
    const auto openD = test::RunTool({"capo", tuned, "--json"}, scratch);
    ASSERT_EQ(standard.status, 0);
    ASSERT_EQ(openD.status, 0);
    // Both songs have the same chords, so only the Tuning line can make this difference. Without
    // it the comparisons below would prove nothing.
    EXPECT_NE(standard.out, openD.out);
    // --tuning is the one for a song without a Tuning line; the song's own line comes first.
    EXPECT_EQ(test::RunTool({"capo", plain, "--json", "--tuning", "OpenD"}, scratch).out, openD.out);
    EXPECT_EQ(test::RunTool({"capo", tuned, "--json", "--tuning", "DADGAD"}, scratch).out, openD.out);
    EXPECT_NE(test::RunTool({"capo", plain, "--json", "--stretch", "6"}, scratch).out, standard.out);
}

TEST(CapoTool, RefusesWhatItCannotAdvise)
{
    const auto scratch = test::ScratchFolder("capo-refused");
    const std::string song = Song(scratch, "song.crd", "G C D\r\n");
    const auto empty = test::RunTool({"capo", Song(scratch, "empty.crd", "no chords here\r\n")}, scratch);
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "");
    EXPECT_NE(empty.err.find("has no chords"), std::string::npos) << empty.err;
    const auto missing = test::RunTool({"capo", (scratch / "none.crd").string()}, scratch);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    // In turn: no file, two files, a stretch just past the accepted 6, an option without its
    // value, a tuning of three notes and an unknown option. Misuse exits with 2, a song that can't
    // be advised with 1.
    const std::vector<std::string> usage[] = {
        {"capo"},
        {"capo", song, song},
        {"capo", song, "--stretch", "7"},
        {"capo", song, "--stretch"},
        {"capo", song, "--tuning", "E A D"},
        {"capo", song, "--best"},
    };
    for (const auto& args : usage) {
        const auto result = test::RunTool(args, scratch);
        EXPECT_EQ(result.status, 2) << args.back();
        EXPECT_EQ(result.out, "");
        // Searching backwards from position 0 can match only at the very start, so the message
        // must begin with the tool's name.
        EXPECT_EQ(result.err.rfind("fretwise-tool: ", 0), 0u) << result.err;
    }
}

} // namespace
} // namespace fw
