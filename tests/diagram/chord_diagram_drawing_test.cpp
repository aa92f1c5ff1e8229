#include "diagram/chord_diagram_drawing.h"
#include "diagram/chord_diagram_picture.h"
#include "diagram/chord_shape.h"
#include "diagram_pixels.h"
#include "platform/qt_application.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cstdlib>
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

// The grid and discs a painter draws into an image of the picture's size, without the texts.
QImage GridImage(const CChordShape& shape, bool leftHanded, int scale)
{
    QImage image(ChordDiagramExtent() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(244, 244, 222));
    QPainter painter(&image);
    DrawChordDiagramGrid(painter, shape, test::kTop, res::Icon(res::IDI_TOP), res::Icon(res::IDI_FRETTED),
                         leftHanded);
    painter.end();
    return image;
}

// The pixels in which two pictures of a shape differ: any difference in the grid, and in the
// squares of the discs (which the left-handed picture draws mirrored) a difference beyond the
// rounding of their shading, which the rasteriser does from left to right whichever way the
// disc faces.
int PixelsApart(const QImage& a, const QImage& b, const CChordShape& shape, int scale)
{
    QRegion discs;
    for (int k = 0; k < 6; ++k)
        for (int column : {k, 5 - k})
            discs += QRect(test::StringLeft(column) * scale, (test::kTop + 32 * shape.FretRow(k)) * scale,
                           32 * scale, 32 * scale);
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            const int d = std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                          std::abs(p.blue() - q.blue()) + std::abs(p.alpha() - q.alpha());
            apart += d > (discs.contains(QPoint(x, y)) ? 16 : 0) ? 1 : 0;
        }
    return apart;
}

// Left-handed, the picture is the right-handed one flipped from left to right, pixel for pixel,
// apart from the texts, which stand on the mirrored discs and at the top left.
TEST(DrawnDiagram, LeftHandedIsTheRightHandedPictureFlipped)
{
    test::QtApplication();
    const DrawnChord chords[] = {
        {"C", "maj", 0, "Open", {0, 3, 2, 0, 1, 3}},
        {"D", "7#9", 2, "Open", {1, 3, 4, 0, 1, 1}},
        {"G", "maj", 7, "3", {0, 2, 2, 1, 0, 4}},
    };
    for (const DrawnChord& chord : chords) {
        const CChordShape shape = ShapeOf(chord);
        for (int scale : {1, 2}) {
            const QImage right = GridImage(shape, false, scale);
            const QImage left = GridImage(shape, true, scale);
            ASSERT_EQ(left.size(), right.size());
            EXPECT_EQ(PixelsApart(left, right.mirrored(true, false), shape, scale), 0)
                << chord.root << chord.type << " scale " << scale;
            EXPECT_FALSE(left == right) << chord.root << chord.type;

            // The whole picture: the discs of string k in column 5 - k, each labelled in yellow.
            const QImage whole = ChordDiagramImage(shape, scale, true);
            std::array<int, 6> mirroredRows{};
            for (int k = 0; k < 6; ++k)
                mirroredRows[5 - k] = chord.rows[k];
            EXPECT_EQ(DiscRows(whole, scale), mirroredRows) << chord.root << chord.type;
            for (int k = 0; k < 6; ++k) {
                const QRect disc(test::StringLeft(5 - k), test::kTop + 32 * chord.rows[k], 32, 32);
                EXPECT_GE(test::CountPixels(whole, disc.adjusted(4, 0, 0, 0), scale, test::IsYellow),
                          8 * scale * scale)
                    << "label of string " << k;
            }
            // The fret label at the top left, where the right-handed picture has none.
            const int leftInk = test::CountPixels(whole, QRect(8, test::kTop, 32, 32), scale, test::IsDark);
            const int rightInk =
                test::CountPixels(whole, QRect(240, test::kTop, 32, 32), scale, test::IsDark);
            EXPECT_EQ(rightInk, 0);
            EXPECT_EQ(leftInk > 0, shape.BaseFret() != 0);
            const QImage rightWhole = ChordDiagramImage(shape, scale, false);
            EXPECT_EQ(test::CountPixels(rightWhole, QRect(8, test::kTop, 32, 32), scale, test::IsDark), 0);
        }
    }
}

// The texts read as ever: a label's pixels are the same in both hands, only moved.
TEST(DrawnDiagram, LeftHandedTextsAreNotMirrored)
{
    test::QtApplication();
    const CChordShape shape = ShapeOf({"G", "maj", 7, "3", {0, 2, 2, 1, 0, 4}});
    const QImage right = ChordDiagramImage(shape, 1, false);
    const QImage left = ChordDiagramImage(shape, 1, true);
    EXPECT_TRUE(right.copy(QRect(240, test::kTop, 32, 32)) == left.copy(QRect(8, test::kTop, 32, 32)));
    EXPECT_TRUE(right.copy(ChordDiagramTitleRect()) == left.copy(ChordDiagramTitleRect()));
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
