#include "chord_diagram_drawing.h"

#include "chord_shape.h"

#include <QFontMetricsF>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTransform>

namespace fw {
namespace {

constexpr int kGridLeft = 44;
constexpr int kCell = 32;
constexpr int kFretLabelLeft = 240;
constexpr int kLabelInset = 4;

// The colours of the classic three-dimensional border.
const QColor kEdgeHighlight(255, 255, 255);
const QColor kEdgeLight(227, 227, 227);
const QColor kEdgeShadow(160, 160, 160);
const QColor kEdgeDarkShadow(105, 105, 105);
const QColor kLabelColor(255, 255, 0);

// One ring of a border, one pixel wide, just inside `r`: `topLeft` along the top and left edges,
// `bottomRight` along the bottom and right ones, which own the corners they share.
void Ring(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

// A bump edge on all four sides: a raised outer ring around a sunken inner one. The inside is left
// as it is.
void BumpEdge(QPainter& painter, const QRect& r)
{
    Ring(painter, r, kEdgeLight, kEdgeDarkShadow);
    Ring(painter, r.adjusted(1, 1, -1, -1), kEdgeShadow, kEdgeHighlight);
}

void CentredText(QPainter& painter, const QRect& r, const std::string& text, DiagramLabels labels)
{
    const QString label = QString::fromStdString(text);
    if (labels == DiagramLabels::Text) {
        painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, label);
        return;
    }
    // The outline of a label in a font, made once: a book draws the same few labels thousands
    // of times. Placed where drawText would put it: centred on the advance and the line's height.
    struct Outline
    {
        QPainterPath path; // from the baseline's start
        double advance;
        double height;
        double ascent;
    };
    static QHash<QString, Outline> outlines;
    const QString key = painter.font().key() + QLatin1Char('\n') +
                        QString::number(painter.device()->logicalDpiY()) + QLatin1Char('\n') + label;
    auto found = outlines.find(key);
    if (found == outlines.end()) {
        const QFontMetricsF metrics(painter.font(), painter.device());
        Outline outline{QPainterPath(), metrics.horizontalAdvance(label), metrics.height(), metrics.ascent()};
        outline.path.addText(QPointF(0, 0), painter.font(), label);
        found = outlines.insert(key, outline);
    }
    const QPointF baseline(r.left() + (r.width() - found->advance) / 2,
                           r.top() + (r.height() - found->height) / 2 + found->ascent);
    const QPainterPath path = found->path.translated(baseline);
    painter.fillPath(path, painter.pen().color());
}

// Left-handed, x becomes kMirror - x: the grid's middle stays where it is.
constexpr int kMirror = 2 * kGridLeft + 6 * kCell;

// A rectangle of the right-handed picture at its place in the picture drawn.
QRect Placed(const QRect& r, bool leftHanded)
{
    return leftHanded ? QRect(kMirror - r.left() - r.width(), r.top(), r.width(), r.height()) : r;
}

} // namespace

void DrawChordDiagramGrid(QPainter& painter, const CChordShape& shape, int top, const QIcon& topIcon,
                          const QIcon& frettedIcon, bool leftHanded)
{
    painter.save();
    if (leftHanded)
        painter.setWorldTransform(QTransform(-1, 0, 0, 1, kMirror, 0) * painter.worldTransform());
    for (int b = 1; b <= 6; ++b) {
        const int left = kGridLeft + kCell * (b - 1);
        BumpEdge(painter, QRect(QPoint(left, top + 16), QPoint(left + kCell - 1, top + 208 - 1)));
        // From top + 32 x (b - 0.5) to top + 32 x (b + 0.5).
        BumpEdge(painter, QRect(QPoint(kGridLeft, top + kCell * b - 16),
                                QPoint(kGridLeft + 6 * kCell - 1, top + kCell * b + 16 - 1)));
    }
    for (int k = 0; k < CChordShape::kStringCount; ++k) {
        const int row = shape.FretRow(k);
        (row > 0 ? frettedIcon : topIcon)
            .paint(&painter, QRect(kGridLeft + kCell * k, top + kCell * row, kCell, kCell));
    }
    painter.restore();
}

void DrawChordDiagramTexts(QPainter& painter, const CChordShape& shape, int top, DiagramLabels labels,
                           bool leftHanded)
{
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    if (shape.BaseFret() != 0) {
        painter.setPen(Qt::black);
        CentredText(painter, Placed(QRect(kFretLabelLeft, top, kCell, kCell), leftHanded), shape.FretLabel(),
                    labels);
    }
    painter.setPen(kLabelColor);
    for (int k = 0; k < CChordShape::kStringCount; ++k) {
        const QRect disc =
            Placed(QRect(kGridLeft + kCell * k, top + kCell * shape.FretRow(k), kCell, kCell), leftHanded);
        CentredText(painter, disc.adjusted(kLabelInset, 0, 0, 0), shape.StringLabels()[k], labels);
    }
    painter.restore();
}

void DrawChordDiagram(QPainter& painter, const CChordShape& shape, int top, const QIcon& topIcon,
                      const QIcon& frettedIcon, DiagramLabels labels, bool leftHanded)
{
    // The labels stand inside their discs, so the discs may all go first.
    DrawChordDiagramGrid(painter, shape, top, topIcon, frettedIcon, leftHanded);
    DrawChordDiagramTexts(painter, shape, top, labels, leftHanded);
}

} // namespace fw
