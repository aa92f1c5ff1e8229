/*
 * Runs the `shape` command through test::RunTool and checks what a caller sees: the exit status,
 * `out` and `err`. A request that is accepted ends with status 0 and the fingering as JSON in
 * `out`; a wrong chord, option or tuning ends with status 2, an empty `out` and a message in
 * `err`. Each test makes one scratch folder and uses it for all its runs. Where the fingering
 * matters the JSON is compared whole, elsewhere only some fields are searched for or two runs are
 * set against each other.
 */
#include "audio/tool_run.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fw {
namespace {

TEST(ShapeTool, PrintsTheFingeringAsJson)
{
    const auto scratch = test::ScratchFolder("shape");
    struct Case
    {
        std::vector<std::string> args;
        const char* json;
    };
    // A note is the open string's note plus the fret, and its remainder by 12 gives the label: the
    // third string of Am is 14 + 2 = 16, and 16 mod 12 = 4 is E. A string left out is null in
    // frets, -1 in notes and X in labels. The bass belongs to the chord, not to the lowest string:
    // D7#9 gives 2 though its lowest note is 5.
    const Case cases[] = {
        {{"Am"},
         R"({"title":"Am","frets":[0,0,2,2,1,0],"notes":[4,9,16,21,24,28],"labels":["E ","A ","E ","A ","C ","E "],)"
         R"("bass":9,"baseFret":0,"fretLabel":"Open"})"},
        // Name parts and bass as a song's chord: "min" reads as "m", the bass after the slash.
        {{"Amin"},
         R"({"title":"Am","frets":[0,0,2,2,1,0],"notes":[4,9,16,21,24,28],"labels":["E ","A ","E ","A ","C ","E "],)"
         R"("bass":9,"baseFret":0,"fretLabel":"Open"})"},
        {{"C/G"},
         R"({"title":"Cmaj","frets":[0,3,2,0,1,3],"notes":[4,12,16,19,24,31],"labels":["E ","C ","E ","G ","C ","G "],)"
         R"("bass":7,"baseFret":0,"fretLabel":"Open"})"},
        {{"F", "--variation", "1"},
         R"({"title":"Fmaj","frets":[1,3,3,2,1,1],"notes":[5,12,17,21,24,29],"labels":["F ","C ","F ","A ","C ","F "],)"
         R"("bass":5,"baseFret":0,"fretLabel":"Open"})"},
        {{"D7#9"},
         R"({"title":"D7#9","frets":[1,3,4,null,1,1],"notes":[5,12,18,-1,24,29],"labels":["F ","C ","F#","X ","C ","F "],)"
         R"("bass":2,"baseFret":0,"fretLabel":"Open"})"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"shape"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = test::RunTool(args, scratch);
        EXPECT_EQ(result.status, 0) << c.args[0] << result.err;
        EXPECT_EQ(result.out, std::string(c.json) + "\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST(ShapeTool, OptionsSteerTheSearch)
{
    const auto scratch = test::ScratchFolder("shape-options");
    const auto plain = test::RunTool({"shape", "Bbsus4"}, scratch);
    // 12 and 6 are the largest variation and stretch accepted; RefusesWhatIsNotAChord has 13 and 7
    // refused.
    const auto steered =
        test::RunTool({"shape", "Bbsus4", "--variation", "12", "--stretch", "6", "--capo", "3"}, scratch);
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(steered.status, 0);
    EXPECT_NE(plain.out, steered.out);
    EXPECT_NE(steered.out.find(R"("title":"Bbsus4")"), std::string::npos);
    EXPECT_NE(steered.out.find(R"("baseFret":3,"fretLabel":"3 fr"})"), std::string::npos) << steered.out;
    // The quotes belong to the searched text, so the title "Bbsus4" cannot match: a string's label
    // must be spelled Bb.
    EXPECT_NE(plain.out.find(R"("Bb")"), std::string::npos); // flat spelling for a B-flat root
}

TEST(ShapeTool, TheTuningIsANameOrSixNotes)
{
    const auto scratch = test::ScratchFolder("shape-tuning");
    const std::string dadgad =
        R"({"title":"Dmaj","frets":[0,0,0,2,0,0],"notes":[2,9,14,21,21,26],"labels":["D ","A ","D ","A ","A ","D "],)"
        R"("bass":2,"baseFret":0,"fretLabel":"Open"})"
        "\n";
    for (const char* tuning : {"DADGAD", "dadgad", "D A D G A D", "DADGAD "}) {
        const auto result = test::RunTool({"shape", "D", "--variation", "1", "--tuning", tuning}, scratch);
        EXPECT_EQ(result.status, 0) << tuning << result.err;
        EXPECT_EQ(result.out, dadgad) << tuning;
    }
    // Names without their blanks, and standard tuning named as today's shapes.
    const auto standard = test::RunTool({"shape", "G7"}, scratch);
    for (const char* tuning : {"Standard", "E A D G B E", "EADGBE"})
        EXPECT_EQ(test::RunTool({"shape", "G7", "--tuning", tuning}, scratch).out, standard.out) << tuning;
    EXPECT_EQ(test::RunTool({"shape", "D", "--tuning", "DropD"}, scratch).out,
              test::RunTool({"shape", "D", "--tuning", "Drop D"}, scratch).out);
    // Without this the comparison above would also hold if both spellings were ignored and
    // standard tuning used.
    EXPECT_NE(test::RunTool({"shape", "D", "--tuning", "DropD"}, scratch).out,
              test::RunTool({"shape", "D"}, scratch).out);
    for (const char* name : {"HalfStepDown", "WholeStepDown", "OpenG", "OpenD", "OpenE", "OpenC"})
        EXPECT_EQ(test::RunTool({"shape", "C", "--tuning", name}, scratch).status, 0) << name;

    // Five notes, an unknown name, a letter that is no note, and an empty value, which is refused
    // rather than read as standard tuning.
    for (const char* wrong : {"D A D G A", "Dropped", "D A D G A H", ""}) {
        const auto result = test::RunTool({"shape", "D", "--tuning", wrong}, scratch);
        EXPECT_EQ(result.status, 2) << wrong;
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("is not a tuning: name one of Standard, Drop D, Half step down"),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("six note names from the low string up"), std::string::npos) << result.err;
    }
}

TEST(ShapeTool, RefusesWhatIsNotAChord)
{
    const auto scratch = test::ScratchFolder("shape-refused");
    // "C G" is one argument that is no chord, while "C", "G" is one chord too many. Every case
    // holds at least the command, which args.back() below relies on.
    const std::vector<std::string> cases[] = {
        {"shape", "H"},
        {"shape", "Bad"},
        {"shape", "C."},
        {"shape", "C G"},
        {"shape", "7th"},
        {"shape"},
        {"shape", "C", "G"},
        {"shape", "C", "--variation", "13"},
        {"shape", "C", "--variation", "0"},
        {"shape", "C", "--stretch", "7"},
        {"shape", "C", "--stretch", "four"},
        {"shape", "C", "--capo"},
        {"shape", "C", "--tuning"},
        {"shape", "C", "--sideways"},
    };
    for (const auto& args : cases) {
        const auto result = test::RunTool(args, scratch);
        EXPECT_EQ(result.status, 2) << args.back();
        EXPECT_EQ(result.out, "") << args.back();
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << args.back();
        // rfind from position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(result.err.rfind("fretwise-tool: ", 0), 0u) << result.err;
    }
}

} // namespace
} // namespace fw
