// Writes the program's icon as the desktop's icon theme wants it: PNG files at the standard
// sizes and one SVG, all from the drawing the program shows in its windows.
#include "resources/program_resources.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QtGlobal>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kIconName = "com.quillon.Fretwise";
constexpr int kPixelSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
constexpr int kScalableSize = 32;

// Paints the icon afresh at this size instead of scaling one bitmap. Returns false when the image
// cannot be saved.
bool WritePng(const std::filesystem::path& file, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so whatever the icon leaves unpainted must be
    // cleared first.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved, so that all drawing has
        // reached the pixels.
        QPainter painter(&image);
        fw::res::PaintProgramIcon(painter, size);
    }
    return image.save(QString::fromStdString(file.string()), "PNG");
}

bool WriteSvg(const std::filesystem::path& file)
{
    QSvgGenerator svg;
    svg.setFileName(QString::fromStdString(file.string()));
    svg.setSize(QSize(kScalableSize, kScalableSize));
    // The view box equals the size, so one drawing unit is one pixel at 32 x 32, and viewers can
    // scale the shapes from there.
    svg.setViewBox(QRect(0, 0, kScalableSize, kScalableSize));
    svg.setTitle(QStringLiteral("Fretwise"));
    QPainter painter;
    // Fails when the file cannot be opened for writing.
    if (!painter.begin(&svg))
        return false;
    fw::res::PaintProgramIcon(painter, kScalableSize);
    // Ending the painter is what completes the SVG file, so its result is part of the answer.
    return painter.end();
}

} // namespace

// Returns 2 for wrong usage and 1 at the first file that fails; the files written before it stay
// in place.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fw_icon_export FOLDER\n");
        return 2;
    }
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come after the platform variable is set, because the constructor reads it to choose the
    // platform plugin.
    QGuiApplication app(argc, argv);
    const std::filesystem::path theme = std::filesystem::path(argv[1]) / "hicolor";
    const std::string png = std::string(kIconName) + ".png";
    std::error_code ec;
    for (int size : kPixelSizes) {
        const std::filesystem::path folder =
            theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        // A folder that already exists is no error, so the export can run again over an earlier
        // one.
        std::filesystem::create_directories(folder, ec);
        if (ec || !WritePng(folder / png, size)) {
            std::fprintf(stderr, "fw_icon_export: cannot write %s\n", (folder / png).c_str());
            return 1;
        }
    }
    const std::filesystem::path scalable = theme / "scalable" / "apps";
    std::filesystem::create_directories(scalable, ec);
    const std::filesystem::path svg = scalable / (std::string(kIconName) + ".svg");
    if (ec || !WriteSvg(svg)) {
        std::fprintf(stderr, "fw_icon_export: cannot write %s\n", svg.c_str());
        return 1;
    }
    return 0;
}
