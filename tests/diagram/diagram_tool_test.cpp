/*
 * Runs the tool's diagram command, loads the picture it wrote and reads the chord shape back from
 * the pixels. PNG files are decoded directly, while SVG files are rasterised onto a canvas of
 * ChordDiagramExtent times the scale, so the same pixel positions from diagram_pixels.h serve both
 * formats. The picture tests compare disc rows and the corners reserved for the fret label with
 * written-out tables. Bad command lines must end with status 2, and an output path that cannot be
 * written with status 1.
 */
#include "audio/tool_run.h"
#include "diagram/chord_diagram_picture.h"
#include "diagram_pixels.h"
#include "platform/qt_application.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fw {
namespace {

QImage ReadPng(const std::filesystem::path& path)
{
    // A file that is absent or is not a PNG gives a null image rather than an error.
    return QImage(QString::fromStdString(path.string()), "PNG");
}

// The SVG drawn at `scale` times its own size.
QImage RenderSvg(const std::filesystem::path& path, int scale)
{
    QSvgRenderer svg(QString::fromStdString(path.string()));
    QImage image(ChordDiagramExtent() * scale, QImage::Format_ARGB32);
    // A QImage created by size starts with undefined pixels, so whatever the SVG leaves unpainted
    // would otherwise read as random colours.
    image.fill(Qt::white);
    // The null image lets a caller tell an unreadable SVG from a blank picture.
    if (!svg.isValid())
        return QImage();
    QPainter painter(&image);
    // The target rectangle stretches the SVG over the whole canvas, whatever size the file
    // declares.
    svg.render(&painter, QRectF(QPointF(0, 0), ChordDiagramExtent() * scale));
    return image;
}

TEST(DiagramTool, DrawsTheWindowsPictureAsPngAndSvg)
{
    test::QtApplication();
    const auto scratch = test::ScratchFolder("diagram");
    struct Case
    {
        std::vector<std::string> args;
        std::array<int, 6> rows;
        bool fretLabel;
    };
    // Rows count from the base fret, not from the nut of the guitar: with capo 3 the C shape has
    // frets 3 7 5 5 5 3, which gives rows 0 4 2 2 2 0 and a fret label.
    const Case cases[] = {
        {{"C"}, {0, 3, 2, 0, 1, 3}, false},
        {{"Am"}, {0, 0, 2, 2, 1, 0}, false},
        // The slash bass changes the bass note, not the fingering.
        {{"C/G", "--variation", "4", "--stretch", "4"}, {0, 3, 2, 0, 1, 3}, false},
        {{"F", "--variation", "1"}, {1, 3, 3, 2, 1, 1}, false},
        {{"C", "--capo", "3"}, {0, 4, 2, 2, 2, 0}, true},
        {{"C", "--stretch", "6"}, {0, 3, 5, 0, 5, 0}, false},
    };
    for (const Case& c : cases) {
        for (const char* ending : {".png", ".svg"}) {
            for (int scale : {1, 3}) {
                const std::string what = c.args[0] + ending + " x" + std::to_string(scale);
                const auto out = scratch / ("picture" + std::string(ending));
                std::vector<std::string> args{"diagram"};
                args.insert(args.end(), c.args.begin(), c.args.end());
                args.insert(args.end(), {"-o", out.string(), "--scale", std::to_string(scale)});
                const auto result = test::RunTool(args, scratch);
                ASSERT_EQ(result.status, 0) << what << result.err;
                EXPECT_EQ(result.out, "");
                EXPECT_EQ(result.err, "");
                const QImage image = std::string(ending) == ".png" ? ReadPng(out) : RenderSvg(out, scale);
                ASSERT_FALSE(image.isNull()) << what;
                // RenderSvg sizes its canvas itself, so this measures the tool's output only for
                // the PNG.
                EXPECT_EQ(image.size(), ChordDiagramExtent() * scale) << what;
                EXPECT_EQ(test::DiscRows(image, scale), c.rows) << what;
                // The sixth string's disc square covers x 204 to 235, so a square starting at 240
                // catches the fret label without touching a disc.
                const int ink = test::CountPixels(image, QRect(240, test::kTop, 32, 32), scale, test::IsDark);
                EXPECT_EQ(ink > 0, c.fretLabel) << what;
                // The title above the grid.
                EXPECT_GT(test::CountPixels(image, ChordDiagramTitleRect(), scale, test::IsDark), 0) << what;
                // Every case and scale reuses this path; removing the picture keeps a run that
                // writes nothing from passing on the previous one.
                std::filesystem::remove(out);
            }
        }
    }
}

TEST(DiagramTool, LeftHandedAndTunedPictures)
{
    test::QtApplication();
    const auto scratch = test::ScratchFolder("diagram-left");
    struct Case
    {
        std::vector<std::string> args;
        std::array<int, 6> rows; // as drawn, from the left
        bool fretLabelLeft;
    };
    // Left-handed, string k stands in column 5 - k, so a row list is simply reversed: 0 4 2 2 2 0
    // becomes 0 2 2 2 4 0.
    const Case cases[] = {
        // C at the diagram's defaults, 0 3 2 0 1 3, the high string at the left.
        {{"C", "--left-handed"}, {3, 1, 0, 2, 3, 0}, false},
        {{"C", "--capo", "3", "--left-handed"}, {0, 2, 2, 2, 4, 0}, true},
        // Open G's G major at the fourth variation: 0 4 0 0 0 0.
        {{"G", "--tuning", "OpenG"}, {0, 4, 0, 0, 0, 0}, false},
        {{"G", "--tuning", "D G D G B D", "--left-handed"}, {0, 0, 0, 0, 4, 0}, false},
    };
    for (const Case& c : cases)
        for (const char* ending : {".png", ".svg"}) {
            const auto out = scratch / ("picture" + std::string(ending));
            std::vector<std::string> args{"diagram"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            args.insert(args.end(), {"-o", out.string()});
            const auto result = test::RunTool(args, scratch);
            ASSERT_EQ(result.status, 0) << result.err;
            const QImage image = std::string(ending) == ".png" ? ReadPng(out) : RenderSvg(out, 1);
            EXPECT_EQ(test::DiscRows(image), c.rows) << c.args.back() << ending;
            EXPECT_EQ(test::CountPixels(image, QRect(8, test::kTop, 32, 32), 1, test::IsDark) > 0,
                      c.fretLabelLeft);
            // The right corner stays empty in every case here: left-handed pictures put the label
            // at the left, and the one right-handed case has no base fret.
            EXPECT_EQ(test::CountPixels(image, QRect(240, test::kTop, 32, 32), 1, test::IsDark), 0);
        }
    // Five notes cannot tune six strings.
    const auto refused =
        test::RunTool({"diagram", "C", "--tuning", "E A D G B", "-o", (scratch / "x.png").string()}, scratch);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("is not a tuning"), std::string::npos) << refused.err;
}

TEST(DiagramTool, RefusesWhatItCannotDraw)
{
    const auto scratch = test::ScratchFolder("diagram-refused");
    const std::string png = (scratch / "out.png").string();
    // Cases that could produce a picture mostly share one path, so a single existence check after
    // each run shows that nothing was drawn before the refusal.
    const std::vector<std::string> cases[] = {
        {"diagram", "H", "-o", png},
        {"diagram", "C G", "-o", png},
        {"diagram", "-o", png},
        {"diagram", "C"},
        {"diagram", "C", "-o"},
        {"diagram", "C", "-o", (scratch / "out.jpg").string()},
        {"diagram", "C", "-o", (scratch / "out").string()},
        {"diagram", "C", "-o", png, "--scale", "0"},
        {"diagram", "C", "-o", png, "--scale", "9"},
        {"diagram", "C", "-o", png, "--variation", "13"},
        {"diagram", "C", "-o", png, "--stretch", "2"},
        {"diagram", "C", "D", "-o", png},
        {"diagram", "C", "-o", png, "--sideways"},
        {"diagram", "C", "-o", "-"},
    };
    for (const auto& args : cases) {
        const auto result = test::RunTool(args, scratch);
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        EXPECT_EQ(result.status, 2) << line;
        EXPECT_EQ(result.out, "") << line;
        // rfind with position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(result.err.rfind("fretwise-tool: ", 0), 0u) << line << result.err;
        // One newline means the whole complaint is a single line, with no usage text after it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << line << result.err;
        EXPECT_FALSE(std::filesystem::exists(png)) << line;
    }
    // The last case gives - as the output, which must not be taken as a file name.
    EXPECT_FALSE(std::filesystem::exists(scratch / "-"));
    // A file that cannot be written is a failure, not a usage error.
    const auto result =
        test::RunTool({"diagram", "C", "-o", (scratch / "no-such-folder" / "out.png").string()}, scratch);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("fretwise-tool: diagram: cannot write ", 0), 0u) << result.err;
}

} // namespace
} // namespace fw
