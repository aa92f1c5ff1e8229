/*
 * Supplies the chord diagram's dialog layout and its two marker discs. An id is turned into a
 * colour, the colour into an icon engine, and the engine paints the disc straight into whatever
 * painter or pixmap asks for it. The pixmap form goes through the same icon, so both show one
 * drawing.
 */
#include "chord_diagram.h"

#include "resource_ids.h"

#include <QIconEngine>
#include <QPainter>
#include <QRadialGradient>

namespace fw::res {

using namespace platform;

namespace {

// A disc on a 32 x 32 grid scaled into `rect`: shaded from a highlight at the upper left, with a
// darker rim.
void PaintDisc(QPainter& painter, const QRectF& rect, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 32 x 32 grid onto `rect`; a 64-pixel square scales by 2. The pen is scaled with it,
    // so the rim keeps its share of the disc.
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 32.0, rect.height() / 32.0);
    // The highlight lies up and left of the disc's centre (16, 16). Points more than 17 from (12,
    // 11), at the lower right, keep the last, darkest colour.
    QRadialGradient shade(QPointF(12, 11), 17, QPointF(11, 10));
    shade.setColorAt(0, color.lighter(190));
    shade.setColorAt(0.55, color);
    shade.setColorAt(1, color.darker(130));
    painter.setBrush(shade);
    painter.setPen(QPen(color.darker(180), 1.0));
    painter.drawEllipse(QRectF(3.5, 3.5, 25, 25));
    painter.restore();
}

// Holds only a colour and paints on demand. Mode and state are ignored, so a disabled or selected
// icon looks the same as a normal one.
class DiscEngine : public QIconEngine
{
public:
    explicit DiscEngine(QColor color) : m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        PaintDisc(*painter, rect, m_color);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap's contents are undefined until filled; the corners round the disc must be
        // transparent.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    // The requested size is granted as it is, since the shape has no native size.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The caller owns the copy.
    QIconEngine* clone() const override { return new DiscEngine(m_color); }
    QString key() const override { return QStringLiteral("fretwise-disc"); }

private:
    QColor m_color;
};

} // namespace

const DialogTemplate& ChordDiagramDialog()
{
    // The diagram is drawn below the title in pixels; the controls lie under it.
    static const DialogTemplate dialog{
        IDD_CHORD_DIAGRAM,
        QStringLiteral("Guitar Chord Diagram"),
        QStringLiteral("Comic Sans MS"),
        10,
        141,
        164,
        kDialogTopmost,
        {
            Control(ControlKind::Static, IDC_CHORD_TITLE, "C maj", 0, 4, 141, 10, kCentered),
            Control(ControlKind::Static, IDC_CHORD_VARIATION_LABEL, "Chord Variation : ", 6, 106, 68, 10),
            Control(ControlKind::DropListCombo, IDC_CHORD_VARIATION, "", 74, 104, 58, 150, kVScroll),
            Control(ControlKind::Static, IDC_FINGER_STRETCH_LABEL, "Finger Stretch : ", 6, 121, 68, 10),
            Control(ControlKind::DropListCombo, IDC_FINGER_STRETCH, "", 74, 119, 58, 70, kVScroll),
            // The tuning: a name from the list, or six notes typed in.
            Control(ControlKind::Static, IDC_TUNING_LABEL, "Tuning : ", 6, 136, 68, 10),
            Control(ControlKind::DropDownCombo, IDC_TUNING, "", 74, 134, 58, 120, kVScroll),
            Control(ControlKind::CheckBox, IDC_LEFT_HANDED, "Left-handed", 6, 150, 126, 10),
        }};
    return dialog;
}

// Any id but IDI_TOP gets the red, so a caller with other ids has to check them first, as
// DiagramIcon does.
QColor DiagramDiscColor(int id)
{
    return id == IDI_TOP ? QColor(0, 100, 0) : QColor(139, 0, 0);
}

QIcon DiagramIcon(int id)
{
    if (id != IDI_TOP && id != IDI_FRETTED)
        return QIcon();
    // The icon takes ownership of the engine.
    return QIcon(new DiscEngine(DiagramDiscColor(id)));
}

QPixmap DiagramIconPixmap(int id, qreal devicePixelRatio)
{
    // The size is in device-independent pixels: at a ratio of 4 the image is 128 x 128 pixels.
    return DiagramIcon(id).pixmap(QSize(32, 32), devicePixelRatio);
}

} // namespace fw::res
