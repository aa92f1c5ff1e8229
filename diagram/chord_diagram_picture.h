#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

class QFont;
class QIcon;
class QPainter;

namespace fw {

class CChordShape;

// Where the chord diagram window draws: the title in the band above `kDiagramTop`, the diagram
// from there on (DrawChordDiagram). The same picture goes into PNG and SVG files.
inline constexpr int kDiagramTop = 32;

// The part of the window the drawing covers: up to the fret label's right edge and the lowest
// fretted disc (six frets below the nut), with a margin.
QSize ChordDiagramExtent();
// The band above the diagram in which the title stands, centred.
QRect ChordDiagramTitleRect();

// The window's client area as a picture: its background, the shape's title above the grid in
// `font`, and the diagram with the given icons, mirrored for a left-handed player
// (DrawChordDiagram).
void PaintChordDiagram(QPainter& painter, const CChordShape& shape, const QFont& font, const QIcon& topIcon,
                       const QIcon& frettedIcon, bool leftHanded = false);

// The picture in the diagram window's font and icons, `scale` device pixels to a pixel of the
// window (1 or more), right- or left-handed: as an image, and as the bytes of a PNG or an SVG
// file. The SVG keeps the drawing as shapes and text; its scale sets the size it asks to be shown
// at.
QImage ChordDiagramImage(const CChordShape& shape, int scale = 1, bool leftHanded = false);
QByteArray ChordDiagramPng(const CChordShape& shape, int scale = 1, bool leftHanded = false);
QByteArray ChordDiagramSvg(const CChordShape& shape, int scale = 1, bool leftHanded = false);

} // namespace fw
