/*
 * Renders a chord shape as a picture, either on a caller's painter or as an image, PNG bytes or
 * SVG bytes. Each route ends in PaintChordDiagram, so layout and colours agree; the file routes
 * first fetch the font and icons from the program's resources. PNG output encodes the finished
 * image, while SVG output records the same painting calls as vector elements.
 */
#include "chord_diagram_picture.h"

#include "chord_diagram_drawing.h"
#include "chord_shape.h"
#include "platform/window/fonts.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"

#include <QBuffer>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>

namespace fw {
namespace {

// The program's dialog background.
const QColor kBackground(244, 244, 222);

QFont DialogFont()
{
    const platform::DialogTemplate& dialog = *res::Dialog(res::IDD_CHORD_DIAGRAM);
    return platform::LookAlikeFont(dialog.fontFace, dialog.pointSize);
}

void PaintWithResources(QPainter& painter, const CChordShape& shape, bool leftHanded)
{
    PaintChordDiagram(painter, shape, DialogFont(), res::Icon(res::IDI_TOP), res::Icon(res::IDI_FRETTED),
                      leftHanded);
}

} // namespace

QSize ChordDiagramExtent()
{
    // With the top at 32 the height is 264: the lowest disc ends at 256, plus 8 of margin. The
    // width of 280 is twice the mirror axis at x 140, so the flipped picture fits too.
    return QSize(280, kDiagramTop + 6 * 32 + 32 + 8);
}

QRect ChordDiagramTitleRect()
{
    return QRect(0, 0, ChordDiagramExtent().width(), kDiagramTop);
}

void PaintChordDiagram(QPainter& painter, const CChordShape& shape, const QFont& font, const QIcon& topIcon,
                       const QIcon& frettedIcon, bool leftHanded)
{
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), ChordDiagramExtent()), kBackground);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(ChordDiagramTitleRect(), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdString(shape.Title()));
    DrawChordDiagram(painter, shape, kDiagramTop, topIcon, frettedIcon, DiagramLabels::Text, leftHanded);
    painter.restore();
}

QImage ChordDiagramImage(const CChordShape& shape, int scale, bool leftHanded)
{
    // A scale of 0 or less would give an empty image that cannot be painted on.
    scale = std::max(scale, 1);
    QImage image(ChordDiagramExtent() * scale, QImage::Format_ARGB32_Premultiplied);
    // Keeps painting in window pixels: at scale 2 the image is 560 x 528 but is still drawn on as
    // 280 x 264.
    image.setDevicePixelRatio(scale);
    image.fill(kBackground);
    QPainter painter(&image);
    PaintWithResources(painter, shape, leftHanded);
    painter.end();
    return image;
}

QByteArray ChordDiagramPng(const CChordShape& shape, int scale, bool leftHanded)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!ChordDiagramImage(shape, scale, leftHanded).save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}

QByteArray ChordDiagramSvg(const CChordShape& shape, int scale, bool leftHanded)
{
    scale = std::max(scale, 1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    // Points are converted at the screen's 96 to the inch, as in the window and the PNG.
    svg.setResolution(96);
    svg.setSize(ChordDiagramExtent() * scale);
    // The view box stays unscaled, so scale changes only the displayed size, not the drawing
    // coordinates.
    svg.setViewBox(QRect(QPoint(0, 0), ChordDiagramExtent()));
    svg.setTitle(QString::fromStdString(shape.Title()));
    svg.setDescription(QStringLiteral("Guitar chord diagram"));
    QPainter painter;
    if (!painter.begin(&svg))
        return QByteArray();
    PaintWithResources(painter, shape, leftHanded);
    // The generator writes the document to the buffer when painting ends, so bytes is complete
    // only after this.
    painter.end();
    return bytes;
}

} // namespace fw
