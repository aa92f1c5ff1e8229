// fretwise-tool diagram: the chord diagram window's picture of a chord, as a PNG or SVG file.
#include "chord_request.h"
#include "command.h"
#include "diagram/chord_diagram_picture.h"
#include "diagram/chord_shape.h"
#include "diagram_usage.h"
#include "option_values.h"
#include "tool_application.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <string>

namespace fw::tool {
namespace {

constexpr int kMaxScale = 8;

enum class PictureFormat
{
    Png,
    Svg,
};

// Goes by the ending alone, in upper or lower case, so chord.PNG is a PNG. The - is tested first
// to give it a message of its own instead of the one about endings.
PictureFormat FormatOfPath(std::string_view path)
{
    if (path == "-")
        throw UsageError("diagram: the picture is written to a file only; name a .png or .svg file for -o");
    // A string_view need not end in a null character, so its length is passed along.
    const QString name = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    if (name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        return PictureFormat::Png;
    if (name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return PictureFormat::Svg;
    throw UsageError("diagram: the output file must end in .png or .svg, not '" + std::string(path) + "'");
}

int RunDiagram(Args args)
{
    ChordRequest request("diagram");
    std::string_view output;
    int scale = 1;
    bool leftHanded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // The request gets each argument first and moves i past an option's value. It takes or
        // rejects plain words itself, so only options it does not know reach the tests below.
        if (request.Read(args, i))
            continue;
        if (arg == "-o" || arg == "--output")
            output = OptionValue(args, i);
        else if (arg == "--scale")
            scale = IntegerOption(arg, OptionValue(args, i), 1, kMaxScale);
        else if (arg == "--left-handed")
            leftHanded = true;
        else
            throw UsageError("diagram: unknown option '" + std::string(arg) + "'");
    }
    CChordShape shape;
    // Comes before the checks on the output, so a missing or invalid chord is the error reported
    // first.
    request.MakeCurrent(shape);
    if (output.empty())
        throw UsageError("diagram: missing -o OUT.png or -o OUT.svg");
    const PictureFormat format = FormatOfPath(output);

    // Qt needs an application object for painting text, so this one is made before the picture and
    // lives until the function returns. Usage errors have all been thrown by now.
    const PaintingApplication app;

    const QByteArray bytes = format == PictureFormat::Png ? ChordDiagramPng(shape, scale, leftHanded)
                                                          : ChordDiagramSvg(shape, scale, leftHanded);
    QSaveFile file(QString::fromUtf8(output.data(), static_cast<qsizetype>(output.size())));
    // The tests run in order and stop at the first failure, so an empty picture never opens the
    // file. QSaveFile writes to a temporary file and replaces the target only in commit(), so a
    // failed write leaves an existing picture as it was.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit())
        throw Failure("diagram: cannot write '" + std::string(output) +
                      "': " + file.errorString().toStdString());
    return 0;
}

} // namespace

extern const Command kDiagramCommand{"diagram", kDiagramUsage, RunDiagram};

} // namespace fw::tool
