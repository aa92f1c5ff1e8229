#pragma once

class QIcon;
class QPainter;

namespace fw {

class CChordShape;

// Draws the diagram of a shape in the painter's pixels with the nut at `top`: the fret label at
// the top right when the base fret is not 0, a grid of six string columns and six fret rows from
// x 44 to 236 and y top + 16 to top + 208, and per string a 32 x 32 disc with the string's label
// in yellow: `topIcon` at the nut for a string that is open, not played or fingered at the base
// fret, `frettedIcon` on the fret line of a string fingered above it (CChordShape::FretRow). Text
// is in the painter's font: as text, or as the outlines of its letters, for a page whose own text
// the labels must not mix with (a PDF's text is read and searched).
//
// Left-handed, the picture is mirrored about the grid's middle (x 140): the strings run from the
// high one at the left to the low one at the right and the fret label stands at the top left
// (x 8 to 40). Everything but the text is exactly the right-handed picture flipped; the texts
// read as ever, each at the mirrored place of its own.
enum class DiagramLabels
{
    Text,
    Outlines,
};
void DrawChordDiagram(QPainter& painter, const CChordShape& shape, int top, const QIcon& topIcon,
                      const QIcon& frettedIcon, DiagramLabels labels = DiagramLabels::Text,
                      bool leftHanded = false);

// The two layers DrawChordDiagram draws, one after the other: the grid with the discs, and the
// texts on them (the fret label and the string labels).
void DrawChordDiagramGrid(QPainter& painter, const CChordShape& shape, int top, const QIcon& topIcon,
                          const QIcon& frettedIcon, bool leftHanded = false);
void DrawChordDiagramTexts(QPainter& painter, const CChordShape& shape, int top,
                           DiagramLabels labels = DiagramLabels::Text, bool leftHanded = false);

} // namespace fw
