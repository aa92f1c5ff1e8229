#include "diagram/chord_diagram_picture.h"
#include "diagram/chord_shape.h"
#include "diagram_pixels.h"
#include "platform/qt_application.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace fw {
namespace {

using test::DiscRows;
using test::LabelRect;

struct DrawnChord
{
    const char* root;
    const char* type;
    int rootPitchClass;
    const char* capo;
    std::array<int, 6> rows; // 0: green disc at the nut; n: red disc n fret lines down
};

void PrintTo(const DrawnChord& chord, std::ostream* os)
{
    *os << chord.root << chord.type << " capo " << chord.capo;
}

// With the window's defaults, "4th" and "4 Frets".
CChordShape ShapeOf(const DrawnChord& chord)
{
    CChordShape shape;
    shape.SetVariationIndex(3);
    shape.SetStretchIndex(1);
    shape.SetBaseFretText(chord.capo);
    shape.Compute(chord.root, "", chord.type, chord.rootPitchClass);
    return shape;
}

class DrawnDiagram : public testing::TestWithParam<DrawnChord>
{
protected:
    void SetUp() override { test::QtApplication(); }
};

TEST_P(DrawnDiagram, EveryStringHasItsDiscLabelledInYellow)
{
    const DrawnChord& chord = GetParam();
    const CChordShape shape = ShapeOf(chord);
    for (int scale : {1, 2}) {
        const QImage image = ChordDiagramImage(shape, scale);
        ASSERT_EQ(image.size(), ChordDiagramExtent() * scale);
        EXPECT_EQ(DiscRows(image, scale), chord.rows)
            << chord.root << chord.type << " capo " << chord.capo << " scale " << scale;
        for (int k = 0; k < 6; ++k)
            EXPECT_GE(test::CountPixels(image, LabelRect(k, chord.rows[k]), scale, test::IsYellow),
                      8 * scale * scale)
                << "label of string " << k << " at scale " << scale;
    }
}

TEST_P(DrawnDiagram, FretLabelAtTheTopRightOnlyWithABaseFret)
{
    const DrawnChord& chord = GetParam();
    const CChordShape shape = ShapeOf(chord);
    const QImage image = ChordDiagramImage(shape);
    const int ink = test::CountPixels(image, QRect(240, test::kTop, 32, 32), 1, test::IsDark);
    if (shape.BaseFret() == 0)
        EXPECT_EQ(ink, 0);
    else
        EXPECT_GE(ink, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DrawnDiagram,
    testing::Values(
        // Frets 0 3 2 0 1 3: the open E and G strings at the nut, the others on their fret lines.
        DrawnChord{"C", "maj", 0, "Open", {0, 3, 2, 0, 1, 3}},
        // Frets 0 0 2 2 1 0.
        DrawnChord{"A", "m", 9, "Open", {0, 0, 2, 2, 1, 0}},
        // Frets 1 3 4 x 1 1: the unplayed D string is marked at the nut.
        DrawnChord{"D", "7#9", 2, "Open", {1, 3, 4, 0, 1, 1}},
        // Base fret 3, frets 3 7 5 5 5 3: fret 3 at the nut, fret 5 two lines down, fret 7 four.
        DrawnChord{"C", "maj", 0, "3", {0, 4, 2, 2, 2, 0}},
        // Base fret 3, frets 3 5 5 4 3 7.
        DrawnChord{"G", "maj", 7, "3", {0, 2, 2, 1, 0, 4}},
        // Base fret 10, frets 12 11 14 13 12 12: past the twelfth fret, still below the base.
        DrawnChord{"E", "maj", 4, "10", {2, 1, 4, 3, 2, 2}},
        // Base fret 19 fingers as base fret 7, an octave up.
        DrawnChord{"A", "m", 9, "19", {1, 0, 0, 2, 3, 1}},
        // A capo below the nut is the nut itself.
        DrawnChord{"C", "maj", 0, "-2147483648", {0, 3, 2, 0, 1, 3}}),
    [](const testing::TestParamInfo<DrawnChord>& info) {
        std::string name = std::string(info.param.root) + info.param.type + "Capo" + info.param.capo;
        std::replace(name.begin(), name.end(), '#', 'S');
        std::replace(name.begin(), name.end(), '-', 'M');
        return name;
    });

// What the picture shows is what the shape reports, on every fret a capo can name.
TEST(DrawnDiagram, DiscsStandOnTheRowsTheShapeReportsForEveryBaseFret)
{
    test::QtApplication();
    for (int baseFret = 0; baseFret <= CChordShape::kHighestBaseFret; ++baseFret) {
        for (const auto& [root, rootPitchClass] :
             {std::pair{"C", 0}, std::pair{"F#", 6}, std::pair{"Bb", 10}}) {
            CChordShape shape;
            shape.SetVariationIndex(3);
            shape.SetStretchIndex(1);
            shape.SetBaseFret(baseFret);
            shape.Compute(root, "", "7", rootPitchClass);
            std::array<int, 6> reported{};
            for (int k = 0; k < 6; ++k)
                reported[k] = shape.FretRow(k);
            EXPECT_EQ(DiscRows(ChordDiagramImage(shape)), reported) << root << "7 at fret " << baseFret;
        }
    }
}

TEST(DrawnDiagram, SixFretsBelowTheNutStayInThePicture)
{
    test::QtApplication();
    CChordShape shape;
    shape.SetStretchIndex(3);
    shape.SetBaseFretText("1");
    // A six-fret stretch reaches six fret lines below the nut; the picture holds that disc whole.
    bool sixLinesDown = false;
    for (int variation = 0; variation < CChordShape::kVariationCount; ++variation) {
        shape.SetVariationIndex(variation);
        for (int root = 0; root < 12; ++root) {
            shape.Compute("C", "", "maj", root);
            const QImage image = ChordDiagramImage(shape);
            for (int row : DiscRows(image)) {
                EXPECT_GE(row, 0) << "variation " << variation << " root " << root;
                sixLinesDown = sixLinesDown || row == 6;
            }
        }
    }
    EXPECT_TRUE(sixLinesDown);
}

} // namespace
} // namespace fw
