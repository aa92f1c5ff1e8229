#pragma once

#include "platform/window/dialog_template.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The chord diagram's resources: dialog template 147 and the two discs the diagram marks strings
// with, icon 146 (dark green, a string at the nut) and icon 145 (dark red, a fretted position).
namespace fw::res {

const platform::DialogTemplate& ChordDiagramDialog();

// Icon 145 or 146 drawn as a vector shape at any size: painted into a painter it stays a vector
// (sharp at any screen scale and in SVG). Both are discs on a transparent 32 x 32 square. A null
// icon for any other id.
QIcon DiagramIcon(int id);
// The colour of the disc of icon 145 or 146, which its shading lightens and darkens.
QColor DiagramDiscColor(int id);
// The same icon as a pixmap of 32 x 32 device-independent pixels, rendered at the given pixel ratio.
QPixmap DiagramIconPixmap(int id, qreal devicePixelRatio = 4.0);

} // namespace fw::res
