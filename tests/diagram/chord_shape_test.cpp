/*
 * Checks the fingering calculator behind CChordShape against a second, literal form of the same
 * search, against charted fingerings and against properties that every shape must have. The
 * setters store variation, stretch and base fret, and the search runs only in Compute or
 * Recompute, so the tests set first and compute after. String notes are pitches with -1 for an
 * unplayed string; labels, bass note and fret rows are read from the same computed shape. The
 * static lookups for chord tones and step budgets need no shape and are tested alone.
 */
#include "diagram/chord_playback.h"
#include "diagram/chord_shape.h"
#include "param_names.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fw {
namespace {

// Frets as a chart reads them, low E first: string note minus open pitch, x when unplayed.
std::string Frets(const CChordShape& shape)
{
    // C major has the notes 4 12 16 19 24 31 over the open pitches 4 9 14 19 23 28, which gives "0
    // 3 2 0 1 3".
    std::ostringstream out;
    for (int s = 0; s < CChordShape::kStringCount; ++s) {
        if (s > 0)
            out << ' ';
        int note = shape.StringNotes()[s];
        if (note < 0)
            out << 'x';
        else
            out << note - CChordShape::kOpenStringPitches[s];
    }
    return out.str();
}

// The walk written out one inner step at a time, exactly as the fingering search is defined; the
// calculator takes the steps on one string together and must give the same notes.
std::array<int, 6> LiteralWalk(unsigned tones, int rootPitchClass, int stretchIndex, int variationIndex,
                               int baseFret)
{
    constexpr int openPc[6] = {4, 9, 2, 7, 11, 4};
    // The extra +12 keeps negative values in range: -5 % 12 is -5 in C++, and the result here is
    // 7.
    auto mod12 = [](int n) { return ((n % 12) + 12) % 12; };
    std::array<int, 6> notes{-1, -1, -1, -1, -1, -1};
    // S is the highest fret offset tried on a string, so a string has S + 1 candidates, 0 to S.
    // With a negative S each step moves on to the next string.
    const int S = CChordShape::FretCountOfStretch(stretchIndex);
    int v = variationIndex;
    auto params = CChordShape::ParametersOfVariation(v);
    // Only the first pass budget includes the stretch; after a restart B is the base budget alone.
    int B = params.baseBudget + S;
    // Both counters start one pitch step early because each pass adds the step before it looks at
    // a string. The first pass therefore begins on the root, with d at 0. From then on pc is the
    // root plus d, modulo 12, since the two always move together.
    int pc = rootPitchClass - params.pitchStep;
    int d = -params.pitchStep;
    int s = 0, f = 0, p = 0, a = 0;
    bool done[6] = {};
    // One bit for each chord tone placed, by its distance from the root, so it compares directly
    // with the tone set.
    unsigned used = 0;
    bool end = false;
    while (p < 31) {
        bool all = true;
        for (bool x : done)
            all = all && x;
        // A round ends when every string is filled or after thirty passes. If tones are still
        // missing, the next variation takes over.
        if (all || p > 29) {
            if (used != tones) {
                // Only the record of tones is cleared. Strings already placed keep their notes, so
                // a later variation can fill just the empty ones.
                used = 0;
                v = v + 1;
                // Variation 11 is followed by 0, and an index outside the twelve also continues at
                // 0: 15 becomes 16 and then 0.
                if (v > 11 || v < 0)
                    v = 0;
                ++a;
                params = CChordShape::ParametersOfVariation(v);
                B = params.baseBudget;
                p = 0;
                // The twelfth restart is the last. The flag is read only at the end of the pass,
                // so that pass still gets to place a note.
                if (a > 11)
                    end = true;
            }
        }
        pc = mod12(pc + params.pitchStep);
        d = mod12(d + params.pitchStep);
        for (int i = 0; i < B; ++i) {
            // Moving to the next string here restarts at offset 0, unlike the move past filled
            // strings below, which keeps f.
            if (f > S) {
                s = (s + params.stringStep) % 6;
                f = 0;
            }
            // Steps on to the next pitch that belongs to the chord. Repeated steps modulo 12 come
            // round after at most twelve, so thirteen tries cover every pitch the step can reach
            // and the loop ends even if none fits.
            for (int k = 0; k < 13 && !(tones >> d & 1u); ++k) {
                pc = mod12(pc + params.pitchStep);
                d = mod12(d + params.pitchStep);
            }
            if (done[s]) {
                int moves = 0;
                // Skips filled strings. If the string is still a filled one after seven moves, the
                // step has no free string within reach and the walk ends with this pass.
                while (done[s] && moves < 7) {
                    s = (s + params.stringStep) % 6;
                    ++moves;
                }
                if (done[s])
                    end = true;
            }
            bool placed = false;
            if (!done[s] && mod12(openPc[s] + baseFret + f) == pc) {
                // Raises the pitch class by octaves to the first note at or above the open string.
                // C on the A string goes from 0 to 12, three frets above 9. A match beyond the
                // twelfth fret is thus sounded an octave lower.
                int note = pc;
                while (note < CChordShape::kOpenStringPitches[s])
                    note += 12;
                notes[s] = note;
                done[s] = true;
                used |= 1u << d;
                // Together with the increment below, a placed note moves f on by two. A match at
                // offset 1 leaves 3, and with S at 4 the next string is then first tried at offset
                // 3, not at 0.
                ++f;
                placed = true;
            }
            ++f;
            // At most one note is placed in a pass, so the next pass begins with a new pitch.
            if (placed)
                break;
        }
        ++p;
        if (end)
            break;
    }
    return notes;
}

TEST(ChordShape, SameNotesAsTheWalkStepByStep)
{
    // Twenty types on twelve roots under 58 settings give 13920 shapes to compare.
    const char* types[] = {"maj",   "m", "7",    "m7",   "maj7", "6",  "m6th", "aug", "dim", "sus4",
                           "7sus4", "9", "m9th", "add9", "11",   "13", "6/9",  "b5",  "7#9", "m7b5"};
    struct Settings
    {
        int variation;
        int stretch;
        int base;
    };
    std::vector<Settings> settings;
    for (int v = 0; v < 12; ++v)
        for (int st = 0; st < 4; ++st)
            settings.push_back({v, st, v % 3 == 0 ? 0 : v});
    // Indexes no combo offers, and capos below zero and beyond an octave.
    for (Settings odd :
         {Settings{-1, 1, 0}, Settings{12, 0, 0}, Settings{15, 2, 3}, Settings{3, -1, 0}, Settings{5, -2, 0},
          Settings{8, 9, 0}, Settings{0, 1, -3}, Settings{10, 3, 14}, Settings{4, 1, 19}, Settings{7, 2, 40}})
        settings.push_back(odd);
    for (const char* type : types)
        for (int root = 0; root < 12; ++root)
            for (const Settings& c : settings) {
                CChordShape shape;
                shape.SetVariationIndex(c.variation);
                shape.SetStretchIndex(c.stretch);
                shape.SetBaseFret(c.base);
                shape.Compute("R", "", type, root);
                // The walk gets the base fret the shape reports, not c.base, so both searches
                // start at the same fret even where the setter stores another value.
                ASSERT_EQ(shape.StringNotes(), LiteralWalk(CChordShape::ChordToneSet(type), root, c.stretch,
                                                           c.variation, shape.BaseFret()))
                    << type << " root " << root << " variation " << c.variation << " stretch " << c.stretch
                    << " base " << c.base;
            }
}

// Variation and stretch are indexes from 0. The pitch class decides the notes, while the root text
// goes into the title, so the two have to agree in each row.
struct ShapeCase
{
    const char* root;
    const char* type;
    int rootPitchClass;
    int variation;
    int stretch;
    const char* frets;
};

class ListedShapes : public testing::TestWithParam<ShapeCase>
{};

std::string ShapeName(const testing::TestParamInfo<ShapeCase>& info)
{
    // Shows the settings as a user counts them: variation index 3 and stretch index 1 become
    // "variation 4 stretch 4". Googletest needs distinct names without spaces, so two rows may not
    // agree in chord, variation and stretch.
    return test::ParamName(std::string(info.param.root) + info.param.type + " variation " +
                           std::to_string(info.param.variation + 1) + " stretch " +
                           std::to_string(info.param.stretch + 3));
}

TEST_P(ListedShapes, ComeOutAsCharted)
{
    const ShapeCase& c = GetParam();
    CChordShape shape;
    shape.SetVariationIndex(c.variation);
    shape.SetStretchIndex(c.stretch);
    EXPECT_EQ(shape.Compute(c.root, "", c.type, c.rootPitchClass), std::string(c.root) + c.type);
    EXPECT_EQ(Frets(shape), c.frets);
}

INSTANTIATE_TEST_SUITE_P(DiagramDefaults, ListedShapes,
                         testing::Values(ShapeCase{"C", "maj", 0, 3, 1, "0 3 2 0 1 3"},
                                         ShapeCase{"A", "m", 9, 3, 1, "0 0 2 2 1 0"},
                                         ShapeCase{"G", "7", 7, 3, 1, "3 2 0 4 0 1"},
                                         // A shape without its root: placed strings are never undone.
                                         ShapeCase{"C", "maj7", 0, 3, 1, "0 2 2 0 0 3"}),
                         ShapeName);

// The low string takes whatever chord tone the search finds there, not necessarily the root. D
// major has fret 2 on it: pitch 4 + 2 = 6, four semitones above D.
INSTANTIATE_TEST_SUITE_P(FirstVariation, ListedShapes,
                         testing::Values(ShapeCase{"F", "maj", 5, 0, 1, "1 3 3 2 1 1"},
                                         ShapeCase{"G", "maj", 7, 0, 1, "3 2 0 0 3 3"},
                                         ShapeCase{"D", "maj", 2, 0, 1, "2 0 0 2 3 2"}),
                         ShapeName);

TEST(ChordShape, LabelsNameTheStringNotes)
{
    CChordShape shape;
    shape.SetVariationIndex(3);
    shape.SetStretchIndex(1);
    shape.Compute("C", "", "maj", 0);
    // Every label is two characters wide, so natural notes carry a trailing space that a
    // comparison has to include.
    std::array<std::string, 6> expected{"E ", "C ", "E ", "G ", "C ", "G "};
    EXPECT_EQ(shape.StringLabels(), expected);
}

TEST(ChordShape, FlatSpellingOnlyForRootsThreeAndTen)
{
    struct Case
    {
        int rootPitchClass;
        const char* rootLabel;
    };
    for (Case c : {Case{10, "Bb"}, Case{3, "Eb"}, Case{1, "C#"}, Case{6, "F#"}, Case{8, "G#"}}) {
        CChordShape shape;
        shape.SetVariationIndex(3);
        shape.SetStretchIndex(1);
        shape.Compute("R", "", "maj", c.rootPitchClass);
        bool rootLabelled = false;
        // An unplayed string is -1 and has no pitch class, so it is left out before the modulo.
        for (int s = 0; s < 6; ++s)
            if (shape.StringNotes()[s] >= 0 && shape.StringNotes()[s] % 12 == c.rootPitchClass)
                rootLabelled = rootLabelled || shape.StringLabels()[s] == c.rootLabel;
        EXPECT_TRUE(rootLabelled) << "root " << c.rootPitchClass;
    }
}

TEST(ChordShape, TypesAreExactAndCaseSensitive)
{
    struct Case
    {
        const char* type;
        const char* sameAs;
    };
    // "M7", "Maj7" and "MIN" are not known spellings and fall back to major, as any unknown or
    // empty type does.
    for (Case c : {Case{"M7", "maj"}, Case{"Maj7", "maj"}, Case{"MIN", "maj"}, Case{"xyz", "maj"},
                   Case{"", "maj"}, Case{"min", "m"}, Case{"7th", "7"}, Case{"min7", "m7"}, Case{"maj9", "9"},
                   Case{"47", "7sus4"}, Case{"sus9", "add9"}, Case{"69", "6/9"}}) {
        EXPECT_EQ(CChordShape::ChordToneSet(c.type), CChordShape::ChordToneSet(c.sameAs)) << c.type;
    }
    // The fallback has to give the same fingering too, not just the same tone set, in each of the
    // twelve variations.
    for (int v = 0; v < 12; ++v) {
        CChordShape a, b;
        a.SetVariationIndex(v);
        b.SetVariationIndex(v);
        a.Compute("A", "", "M7", 9);
        b.Compute("A", "", "maj", 9);
        EXPECT_EQ(a.StringNotes(), b.StringNotes()) << "variation " << v;
    }
}

TEST(ChordShape, ChordToneTable)
{
    // Semitones count from the root, and semitone n is bit n of the set. "m7" with 0, 3, 7 and 10
    // becomes 1 + 8 + 128 + 1024 = 1161. Some sets leave out a tone, such as the 7 in "7#9", and
    // the search then never places it.
    struct Case
    {
        const char* type;
        std::vector<int> semitones;
    };
    const Case cases[] = {
        {"maj", {0, 4, 7}},       {"m", {0, 3, 7}},           {"7", {0, 4, 7, 10}},
        {"m7", {0, 3, 7, 10}},    {"maj7", {0, 4, 7, 11}},    {"6th", {0, 4, 7, 9}},
        {"m6th", {0, 3, 7, 9}},   {"min6", {0, 3, 7, 9}},     {"aug5", {0, 4, 8}},
        {"dim", {0, 3, 6, 9}},    {"s4", {0, 5, 7}},          {"4", {0, 5, 7}},
        {"74", {0, 5, 7, 10}},    {"maj9", {0, 2, 4, 7, 10}}, {"m9th", {0, 2, 3, 7, 10}},
        {"add2", {0, 2, 4, 7}},   {"11", {0, 2, 5, 7, 10}},   {"13th", {0, 2, 4, 9, 10}},
        {"6/9", {0, 2, 4, 7, 9}}, {"b5", {0, 4, 6}},          {"7#9", {0, 3, 4, 10}},
        {"m7b5", {0, 3, 6, 10}},
    };
    for (const Case& c : cases) {
        unsigned expected = 0;
        for (int s : c.semitones)
            expected |= 1u << s;
        EXPECT_EQ(CChordShape::ChordToneSet(c.type), expected) << c.type;
    }
}

TEST(ChordShape, StretchBudgets)
{
    // The budget is a base plus the fret count, and stretch indexes 0 to 3 stand for 3 to 6 frets.
    // Variations 0, 3 and 5 have base 3 and variations 6, 9 and 11 have base 45, so index 3 gives
    // 9 or 51. Fret count -1 with variation 6 gives 45 - 1 = 44.
    struct Case
    {
        int stretchIndex;
        int variationIndex;
        int budget;
    };
    const Case cases[] = {
        {3, 0, 9},
        {3, 5, 9},
        {3, 6, 51},
        {3, 11, 51},
        {0, 0, 6},
        {1, 3, 7},
        {2, 9, 50},
        // Other indexes are fret counts themselves; other variations budget one step.
        {7, 0, 10},
        {-1, 6, 44},
        {1, 12, 5},
        {1, -1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CChordShape::FirstPassBudget(c.stretchIndex, c.variationIndex), c.budget)
            << c.stretchIndex << "/" << c.variationIndex;
}

TEST(ChordShape, BassLookups)
{
    // Two kinds of result share this field. A name found in the note rows gives a pitch class from
    // 0 to 11, while one matched on a string label gives that string's note less 12. For "g"
    // string 5 matches first, 31 - 12 = 19; "H" ends at string 0, 4 - 12 = -8.
    struct Case
    {
        const char* bass;
        int note;
    };
    // C major at the diagram's defaults: strings sound E C E G C G (notes 4 12 16 19 24 31).
    const Case cases[] = {
        {"", 0},
        {"C", 0},
        {"C#", 1},
        {"Db", 1},
        {"E#", 5},
        {"B#", 0},
        {"Cb", 11},
        {"Fb", 4},
        {"A#", 10},
        {"Bb", 10},
        {"G", 7},
        {"Ab", 8},
        // Found inside "Db" of the alternate row.
        {"b", 1},
        // In neither row: the string labels from string 5 down, an octave down.
        {"g", 19},
        {"e", 4},
        {"c", 12},
        // No label matches: string 0, an octave down.
        {"H", -8},
        {"x", -8},
    };
    for (const Case& c : cases) {
        CChordShape shape;
        shape.SetVariationIndex(3);
        shape.SetStretchIndex(1);
        shape.Compute("C", c.bass, "maj", 0);
        EXPECT_EQ(shape.BassNote(), c.note) << "bass '" << c.bass << "'";
        // An empty bass takes the name of the root.
        EXPECT_EQ(shape.BassName(), *c.bass ? c.bass : "C");
    }
}

TEST(ChordShape, EveryShapeStaysInTheOctaveAboveItsOpenString)
{
    const char* types[] = {"maj",   "m", "7",    "m7",   "maj7", "6",  "m6th", "aug", "dim", "sus4",
                           "7sus4", "9", "m9th", "add9", "11",   "13", "6/9",  "b5",  "7#9", "m7b5"};
    for (const char* type : types)
        for (int root = 0; root < 12; ++root)
            for (int v = 0; v < 12; ++v)
                for (int st = 0; st < 4; ++st)
                    for (int base : {0, 5}) {
                        CChordShape shape;
                        shape.SetVariationIndex(v);
                        shape.SetStretchIndex(st);
                        shape.SetBaseFret(base);
                        shape.Compute("R", "", type, root);
                        // The search may go through several variations before it ends, but the
                        // stored settings must stay those the caller chose.
                        EXPECT_EQ(shape.VariationIndex(), v);
                        EXPECT_EQ(shape.StretchIndex(), st);
                        unsigned tones = CChordShape::ChordToneSet(type);
                        for (int s = 0; s < 6; ++s) {
                            int note = shape.StringNotes()[s];
                            if (note < 0) {
                                EXPECT_EQ(shape.StringLabels()[s], "X ");
                                continue;
                            }
                            // This fret comes from the sounding note and lies within an octave of
                            // the open string even when the base fret is 5. It is not the row
                            // above the base fret.
                            int fret = note - CChordShape::kOpenStringPitches[s];
                            ASSERT_GE(fret, 0);
                            ASSERT_LE(fret, 11);
                            // The added 12 keeps the difference positive: note 4 with root 11
                            // gives 5.
                            EXPECT_TRUE(tones >> ((note - root + 12) % 12) & 1u)
                                << type << " root " << root << " string " << s;
                        }
                    }
}

TEST(ChordShape, RecomputeUsesTheStoredChord)
{
    CChordShape shape;
    shape.SetVariationIndex(3);
    shape.SetStretchIndex(1);
    shape.Compute("A", "", "m", 9);
    // The setter alone changes no notes; Recompute runs the search again with the root, type and
    // pitch class kept from Compute.
    shape.SetVariationIndex(0);
    EXPECT_EQ(shape.Recompute(), "Am");
    CChordShape fresh;
    // This shape keeps the initial stretch index 0 while the other has 1, and A minor in the first
    // variation has to come out the same under both. Naming the root as bass equals leaving the
    // bass empty.
    fresh.Compute("A", "A", "m", 9);
    EXPECT_EQ(shape.StringNotes(), fresh.StringNotes());
    EXPECT_EQ(shape.BassName(), "A");
    EXPECT_EQ(shape.RootName(), "A");
    EXPECT_EQ(shape.Type(), "m");
    EXPECT_EQ(shape.RootPitchClass(), 9);
}

TEST(ChordShape, InitialStateIsCMajorUncomputed)
{
    CChordShape shape;
    EXPECT_EQ(shape.StretchIndex(), 0);
    EXPECT_EQ(shape.VariationIndex(), 0);
    EXPECT_EQ(shape.BaseFret(), 0);
    EXPECT_EQ(shape.FretLabel(), "Open");
    EXPECT_EQ(shape.BassNote(), 0);
    // Before the first computation the notes are 0, not the -1 of an unplayed string, although the
    // labels already read "X ".
    EXPECT_EQ(shape.StringNotes(), (std::array<int, 6>{0, 0, 0, 0, 0, 0}));
    for (const std::string& label : shape.StringLabels())
        EXPECT_EQ(label, "X ");
    EXPECT_EQ(shape.BassName(), "C");
    EXPECT_EQ(shape.RootName(), "C");
    EXPECT_EQ(shape.Type(), "maj");
    EXPECT_EQ(shape.RootPitchClass(), 0);
    EXPECT_EQ(shape.Title(), "");
    EXPECT_EQ(ChordPlayback{}, (ChordPlayback{0, "", "", "", ""}));
    // The diagram window's start: fourth variation, four frets.
    shape.SetVariationIndex(3);
    shape.SetStretchIndex(1);
    // Recompute works without an earlier Compute because the initial root and type are already a
    // full chord.
    EXPECT_EQ(shape.Recompute(), "Cmaj");
    EXPECT_EQ(Frets(shape), "0 3 2 0 1 3");
}

// The number is read from the start of the text, after blanks and a sign, and what follows it is
// ignored: "  5th" gives 5. Text without a leading number gives 0. Results are held between 0 and
// 24, also for numbers too large for an int.
TEST(ChordShape, BaseFretAndItsLabel)
{
    struct Case
    {
        const char* text;
        int fret;
        const char* label;
    };
    // The base fret stays on the frets a guitar has.
    const Case cases[] = {{"Open", 0, "Open"}, {"3", 3, "3 fr"},    {"  5th", 5, "5 fr"},
                          {"fast", 0, "Open"}, {"-2", 0, "Open"},   {"+7", 7, "7 fr"},
                          {"", 0, "Open"},     {"12", 12, "12 fr"}, {"-2147483648", 0, "Open"},
                          {"24", 24, "24 fr"}, {"25", 24, "24 fr"}, {"99999999999", 24, "24 fr"}};
    for (const Case& c : cases) {
        CChordShape shape;
        shape.SetBaseFretText(c.text);
        EXPECT_EQ(shape.BaseFret(), c.fret) << c.text;
        EXPECT_EQ(shape.FretLabel(), c.label) << c.text;
    }
}

// The row of each disc is the fret the search found above the base fret, whatever the base fret,
// and the fret the sounding note names lies that many frets above it, an octave down or not.
TEST(ChordShape, FretRowsCountFromTheBaseFret)
{
    struct Case
    {
        const char* root;
        const char* type;
        int rootPitchClass;
        int baseFret;
        std::array<int, 6> rows;
    };
    // C major at base fret 3 has row 4 on the A string: fret 3 + 4 = 7, which is E.
    const Case cases[] = {
        {"C", "maj", 0, 0, {0, 3, 2, 0, 1, 3}},
        {"G", "7", 7, 0, {3, 2, 0, 4, 0, 1}},
        {"C", "maj", 0, 3, {0, 4, 2, 2, 2, 0}},
        // Beyond the twelfth fret the same rows as an octave lower.
        {"C", "maj", 0, 15, {0, 4, 2, 2, 2, 0}},
        {"A", "m", 9, 19, {1, 0, 0, 2, 3, 1}},
        {"A", "m", 9, 7, {1, 0, 0, 2, 3, 1}},
        // Frets that pass the twelfth: sounding notes an octave down, rows still above the base.
        {"E", "maj", 4, 10, {2, 1, 4, 3, 2, 2}},
    };
    for (const Case& c : cases) {
        CChordShape shape;
        shape.SetVariationIndex(3);
        shape.SetStretchIndex(1);
        shape.SetBaseFret(c.baseFret);
        shape.Compute(c.root, "", c.type, c.rootPitchClass);
        std::array<int, 6> rows{};
        for (int k = 0; k < 6; ++k) {
            rows[k] = shape.FretRow(k);
            const int note = shape.StringNotes()[k];
            // An unplayed string reports row 0, the same as a note at the base fret, so only the
            // note tells them apart.
            if (note < 0) {
                EXPECT_EQ(rows[k], 0);
                continue;
            }
            EXPECT_LE(rows[k], CChordShape::FretCountOfStretch(1)) << c.root << " at " << c.baseFret;
            // Compared modulo 12 because the sounding note may lie an octave down. E major at base
            // fret 10 has row 2 on the low string: fret 12, sounded as the open string, and both
            // sides are 0.
            EXPECT_EQ((note - CChordShape::kOpenStringPitches[k]) % 12, (c.baseFret + rows[k]) % 12)
                << c.root << " at " << c.baseFret << " string " << k;
        }
        EXPECT_EQ(rows, c.rows) << c.root << c.type << " at " << c.baseFret;
    }
}

TEST(ChordShape, BaseFretMovesTheSearchWithoutRecomputing)
{
    CChordShape shape;
    shape.SetVariationIndex(3);
    shape.SetStretchIndex(1);
    shape.Compute("C", "", "maj", 0);
    auto open = shape.StringNotes();
    shape.SetBaseFret(12);
    // Changing the base fret leaves the computed notes alone until the next Recompute.
    EXPECT_EQ(shape.StringNotes(), open);
    shape.Recompute(); // twelve frets up is the same fingering an octave higher, sounded in the same octave
    EXPECT_EQ(shape.StringNotes(), open);
    shape.SetBaseFret(3);
    shape.Recompute();
    // From base fret 3 the low string sounds 7 where it sounded 4 before.
    EXPECT_NE(shape.StringNotes(), open);
}

} // namespace
} // namespace fw
