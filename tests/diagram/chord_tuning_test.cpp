// The fingering search on other tunings: the same walk on other open strings.
#include "diagram/chord_shape.h"
#include "engine/tuning.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fw {
namespace {

constexpr const char* kTypes[] = {
    "maj",  "",     "min",  "m",    "7th",  "7",    "m7", "min7", "maj7",  "6th",  "6",    "m6th",
    "min6", "aug",  "aug5", "dim",  "dim5", "sus4", "s4", "4",    "7sus4", "7s4",  "47",   "74",
    "9th",  "maj9", "9",    "m9th", "min9", "add9", "2",  "s2",   "sus2",  "add2", "s9",   "sus9",
    "11th", "11",   "13th", "13",   "6/9",  "69",   "b5", "7#9",  "m7b5",  "M7",   "other"};

Tuning TuningNamed(std::string_view name)
{
    const auto tuning = ParseTuning(name);
    EXPECT_TRUE(tuning) << name;
    return tuning.value_or(StandardTuning());
}

// Frets low string first, x for a string not played.
std::string Frets(const CChordShape& shape)
{
    std::ostringstream out;
    for (int s = 0; s < CChordShape::kStringCount; ++s) {
        if (s > 0)
            out << ' ';
        if (!shape.IsStringPlayed(s))
            out << 'x';
        else
            out << shape.StringNotes()[s] - shape.OpenStringPitches()[s];
    }
    return out.str();
}

// The walk one inner step at a time on the given open strings, as the search is defined: a note is
// placed where the open string's pitch class, the base fret and the fret offset give the target.
std::array<int, 6> LiteralWalk(const std::array<int, 6>& open, unsigned tones, int rootPitchClass,
                               int stretchIndex, int variationIndex, int baseFret)
{
    auto mod12 = [](int n) { return ((n % 12) + 12) % 12; };
    std::array<int, 6> notes{-1, -1, -1, -1, -1, -1};
    const int S = CChordShape::FretCountOfStretch(stretchIndex);
    int v = variationIndex;
    auto params = CChordShape::ParametersOfVariation(v);
    int B = params.baseBudget + S;
    int pc = rootPitchClass - params.pitchStep;
    int d = -params.pitchStep;
    int s = 0, f = 0, p = 0, a = 0;
    bool done[6] = {};
    unsigned used = 0;
    bool end = false;
    while (p < 31) {
        bool all = true;
        for (bool x : done)
            all = all && x;
        if ((all || p > 29) && used != tones) {
            used = 0;
            if (++v > 11 || v < 0)
                v = 0;
            ++a;
            params = CChordShape::ParametersOfVariation(v);
            B = params.baseBudget;
            p = 0;
            end = end || a > 11;
        }
        pc = mod12(pc + params.pitchStep);
        d = mod12(d + params.pitchStep);
        for (int i = 0; i < B; ++i) {
            if (f > S) {
                s = (s + params.stringStep) % 6;
                f = 0;
            }
            for (int k = 0; k < 13 && !(tones >> d & 1u); ++k) {
                pc = mod12(pc + params.pitchStep);
                d = mod12(d + params.pitchStep);
            }
            for (int moves = 0; done[s] && moves < 7; ++moves)
                s = (s + params.stringStep) % 6;
            end = end || done[s];
            bool placed = false;
            if (!done[s] && mod12(open[s] + baseFret + f) == pc) {
                int note = open[s] + mod12(pc - open[s]);
                notes[s] = note;
                done[s] = true;
                used |= 1u << d;
                ++f;
                placed = true;
            }
            ++f;
            if (placed)
                break;
        }
        ++p;
        if (end)
            break;
    }
    return notes;
}

std::array<int, 6> PlayedNotes(const CChordShape& shape)
{
    std::array<int, 6> notes{};
    for (int s = 0; s < 6; ++s)
        notes[s] = shape.IsStringPlayed(s) ? shape.StringNotes()[s] : -1;
    return notes;
}

// Standard tuning chosen by name or typed as its notes is the tuning the shapes have always been
// found on: the whole vocabulary comes out as before, at every setting.
TEST(ChordTuning, StandardByNameOrNotesGivesTodaysShapes)
{
    const Tuning named = TuningNamed("Standard");
    const Tuning typed = TuningNamed("E A D G B E");
    for (const char* type : kTypes)
        for (int root = 0; root < 12; ++root)
            for (int v = -1; v <= 12; ++v)
                for (int st = -1; st <= 4; ++st)
                    for (int base : {0, 3, 7, 12}) {
                        CChordShape today;
                        today.SetVariationIndex(v);
                        today.SetStretchIndex(st);
                        today.SetBaseFret(base);
                        CChordShape byName = today;
                        CChordShape byNotes = today;
                        byName.SetTuning(named);
                        byNotes.SetTuning(typed);
                        today.Compute("R", "E", type, root);
                        byName.Compute("R", "E", type, root);
                        byNotes.Compute("R", "E", type, root);
                        ASSERT_EQ(byName.StringNotes(), today.StringNotes()) << type << root << " v" << v;
                        ASSERT_EQ(byNotes.StringNotes(), today.StringNotes()) << type << root << " v" << v;
                        ASSERT_EQ(byNotes.StringLabels(), today.StringLabels());
                        ASSERT_EQ(byNotes.BassNote(), today.BassNote());
                        for (int k = 0; k < 6; ++k) {
                            ASSERT_EQ(byNotes.FretRow(k), today.FretRow(k));
                            ASSERT_EQ(byNotes.IsStringPlayed(k), today.StringNotes()[k] >= 0);
                        }
                    }
}

// Every other tuning: the walk is the same function of the open strings.
TEST(ChordTuning, EveryTuningWalksItsOwnOpenStrings)
{
    std::vector<Tuning> tunings;
    for (const BuiltInTuning& builtIn : BuiltInTunings())
        tunings.push_back(TuningNamed(builtIn.name));
    tunings.push_back(TuningNamed("B E A D F# B"));
    tunings.push_back(TuningNamed("Bb Eb Ab Db F Bb"));
    tunings.push_back(TuningNamed("C C C C C C"));
    for (const Tuning& tuning : tunings)
        for (const char* type : {"maj", "m", "7", "m7", "maj7", "sus4", "add9", "dim", "13", "7#9"})
            for (int root = 0; root < 12; ++root)
                for (int v = 0; v < 12; ++v)
                    for (int st = 0; st < 4; ++st)
                        for (int base : {0, 2}) {
                            CChordShape shape;
                            shape.SetTuning(tuning);
                            shape.SetVariationIndex(v);
                            shape.SetStretchIndex(st);
                            shape.SetBaseFret(base);
                            shape.Compute("R", "", type, root);
                            ASSERT_EQ(PlayedNotes(shape),
                                      LiteralWalk(tuning.openPitches, CChordShape::ChordToneSet(type), root,
                                                  st, v, base))
                                << tuning.name << " " << type << " root " << root << " v" << v << " st" << st
                                << " base " << base;
                            for (int k = 0; k < 6; ++k) {
                                if (!shape.IsStringPlayed(k))
                                    continue;
                                const int fret = shape.StringNotes()[k] - tuning.openPitches[k];
                                ASSERT_GE(fret, 0);
                                ASSERT_LE(fret, 11);
                            }
                        }
}

struct TunedShape
{
    const char* tuning;
    const char* root;
    const char* type;
    int rootPitchClass;
    int variation;
    const char* frets;
};

class TunedShapes : public testing::TestWithParam<TunedShape>
{};

TEST_P(TunedShapes, ComeOutAsTheWalkGoes)
{
    const TunedShape& c = GetParam();
    CChordShape shape;
    shape.SetTuning(TuningNamed(c.tuning));
    shape.SetVariationIndex(c.variation);
    shape.SetStretchIndex(1);
    shape.Compute(c.root, "", c.type, c.rootPitchClass);
    EXPECT_EQ(Frets(shape), c.frets) << c.tuning << " " << c.root << c.type;
}

INSTANTIATE_TEST_SUITE_P(FourFrets, TunedShapes,
                         testing::Values(
                             // Followed pass by pass: the root on the low string, the fifth (A) on the G
                             // string's second fret, the other open strings; every string is placed before
                             // the third is, and the search keeps what it placed, so this D has no F#.
                             TunedShape{"DADGAD", "D", "maj", 2, 0, "0 0 0 2 0 0"},
                             // The open G string first, D on the B string's third fret, the third (B) on the
                             // G string's fourth fret, then the open D strings.
                             TunedShape{"Open G", "G", "maj", 7, 0, "0 0 0 4 3 0"},
                             // The diagram window's fourth variation walks from the high string down: the
                             // open strings are placed first, then the last string takes the third.
                             TunedShape{"Open G", "G", "maj", 7, 3, "0 4 0 0 0 0"},
                             TunedShape{"Open D", "D", "maj", 2, 3, "0 0 0 0 0 4"},
                             TunedShape{"Open E", "E", "maj", 4, 3, "0 0 0 0 0 4"},
                             TunedShape{"Open C", "C", "maj", 0, 3, "0 0 4 0 0 0"},
                             TunedShape{"Drop D", "D", "maj", 2, 3, "0 0 4 2 3 2"},
                             TunedShape{"Drop D", "G", "maj", 7, 0, "0 2 0 0 3 3"},
                             TunedShape{"Half step down", "Eb", "maj", 3, 3, "0 2 2 1 0 4"},
                             TunedShape{"Whole step down", "D", "m", 2, 3, "0 2 2 0 0 3"}),
                         [](const testing::TestParamInfo<TunedShape>& info) {
                             std::string name = std::string(info.param.tuning) + info.param.root +
                                                info.param.type + "V" +
                                                std::to_string(info.param.variation + 1);
                             std::erase(name, ' ');
                             return name;
                         });

TEST(ChordTuning, LabelsNameTheNotesOfTheTuning)
{
    CChordShape shape;
    shape.SetTuning(TuningNamed("DADGAD"));
    shape.SetVariationIndex(0);
    shape.SetStretchIndex(1);
    shape.Compute("D", "", "maj", 2);
    EXPECT_EQ(shape.StringLabels(), (std::array<std::string, 6>{"D ", "A ", "D ", "A ", "A ", "D "}));
    EXPECT_EQ(shape.StringNotes(), (std::array<int, 6>{2, 9, 14, 21, 21, 26}));
    // A chord without a bass note sounds its root as the bass, from the note rows.
    EXPECT_EQ(shape.BassNote(), 2);
}

// A tuning moved down a semitone fingers every chord moved down a semitone as before.
TEST(ChordTuning, AMovedTuningFingersMovedChordsAlike)
{
    const Tuning down = TuningNamed("Half step down");
    for (const char* type : kTypes)
        for (int root = 0; root < 12; ++root)
            for (int v = 0; v < 12; ++v) {
                CChordShape standard;
                standard.SetVariationIndex(v);
                standard.SetStretchIndex(2);
                CChordShape moved = standard;
                moved.SetTuning(down);
                standard.Compute("R", "", type, root);
                moved.Compute("R", "", type, (root + 11) % 12);
                ASSERT_EQ(Frets(moved), Frets(standard)) << type << " root " << root << " v" << v;
            }
}

// A low B string lies below the player's C: its notes may be negative and still sound.
TEST(ChordTuning, StringsBelowTheLowestCStillPlay)
{
    CChordShape shape;
    shape.SetTuning(TuningNamed("B E A D F# B"));
    EXPECT_EQ(shape.OpenStringPitches(), (std::array<int, 6>{-1, 4, 9, 14, 18, 23}));
    shape.SetVariationIndex(3);
    shape.SetStretchIndex(1);
    shape.Compute("B", "", "maj", 11);
    EXPECT_EQ(Frets(shape), "0 2 2 1 0 4");
    EXPECT_TRUE(shape.IsStringPlayed(0));
    EXPECT_EQ(shape.StringNotes()[0], -1);
    EXPECT_EQ(shape.StringLabels()[0], "B ");
    EXPECT_EQ(shape.FretRow(0), 0);
}

} // namespace
} // namespace fw
