/*
 * Paints the program's pictures in code instead of loading image files: toolbar buttons, window
 * icons, the splash picture and the product picture. Toolbar pictures pass through Draw, which
 * picks an ink for the desktop's colours, sets up a small grid and hands the painter to a routine
 * made of shared shape helpers. Button icons are painted once and cached, while other pictures are
 * painted anew on each call. At the end the lookups are bundled into the table of functions the
 * main frame uses. Painting needs a running QGuiApplication.
 */
#include "chord_diagram.h"
#include "program_resources.h"
#include "resource_ids.h"
#include "strings.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>
#include <functional>
#include <map>

namespace fw::res {
namespace {

const QColor kDarkInk(40, 40, 48);
const QColor kLightInk(226, 226, 232);
// The lines of the toolbar's pictures: dark ink on a light desktop, light ink on a dark one, so
// that pictures drawn in lines alone stay visible.
QColor g_ink = kDarkInk;

// Reads the palette afresh for each picture. A window colour of lightness 0.2 gives the light ink;
// exactly 0.5 still gives the dark one.
void ChooseInk()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    g_ink = window.lightnessF() < 0.5 ? kLightInk : kDarkInk;
}
const QColor kPaper(252, 252, 246);
const QColor kWood(176, 112, 56);
const QColor kGreen(0, 100, 0);
const QColor kRed(139, 0, 0);
// The red of the Mask A's picture on a dark desktop.
const QColor kLightRed(255, 120, 110);
const QColor kBlue(40, 90, 170);

// Draws on a 16 x 16 grid, rendered at twice the size so the images stay sharp when scaled.
QPixmap Draw(const std::function<void(QPainter&)>& paint, int size = 16)
{
    // Must come before the pen is made and before `paint` runs, as both read g_ink.
    ChooseInk();
    // A 16-unit picture gets 32 x 32 real pixels; the scale below lets `paint` go on using 16-unit
    // coordinates.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    // One unit wide, so two pixels. A line centred on a half coordinate, such as 1.5, covers units
    // 1 to 2 exactly and has crisp edges, which is why the shapes use so many halves.
    p.setPen(QPen(g_ink, 1.0));
    paint(p);
    return pixmap;
}

// A sheet with its top right corner cut by 3 units: for (3.5, 1.5, 9, 13) the top edge stops at x
// = 9.5 and slopes to (12.5, 4.5). It is outlined in the current pen and leaves the paper brush
// set for whatever is drawn next.
void Page(QPainter& p, QRectF r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(path);
}

// Lines of writing, 2.5 units apart from 4 below the top. Nothing clips them, so the caller picks
// a count that fits: on a sheet from 4.5 to 14.5, three lines fall at 8.5, 11 and 13.5, and a
// fourth would land at 16, outside it.
void Lines(QPainter& p, QRectF r, int count)
{
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(r.left() + 2, r.top() + 4 + 2.5 * i),
                   QPointF(r.right() - 2, r.top() + 4 + 2.5 * i));
}

void Text(QPainter& p, QRectF r, const QString& text, double pixelSize, const QColor& color, bool bold = true)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // The fraction is dropped, so sizes below 1 would become 0, which Qt does not accept. The size
    // is in grid units and grows with the painter's scale.
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setBold(bold);
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
    // Puts the ink back for the next shape, with the default width of 1; the font stays changed.
    p.setPen(g_ink);
}

void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& fill)
{
    // The brush stays set after the call, so a following shape is filled with it unless it chooses
    // its own.
    p.setBrush(fill);
    p.drawPolygon(QPolygonF({a, b, c}));
}

void Magnifier(QPainter& p, QPointF centre, double radius)
{
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(g_ink, 2.0, Qt::SolidLine, Qt::RoundCap));
    // The handle starts on the rim, since 0.7 across and 0.7 down is about 0.99 of the radius. For
    // centre 6.5 and radius 4 it runs from 9.3 to 13.7, and the round cap adds one more unit,
    // still inside the 16.
    p.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.8, radius * 1.8));
    // Later shapes count on the thin pen.
    p.setPen(QPen(g_ink, 1.0));
}

// One picture for each command id, with a few ids sharing one; an unknown id gives a null pixmap.
// The painting lambdas capture nothing and read g_ink when they run, which is after Draw has
// chosen it.
QPixmap ButtonPixmap(int id)
{
    switch (id) {
    case ID_FILE_NEW:
        return Draw([](QPainter& p) { Page(p, QRectF(3.5, 1.5, 9, 13)); });
    case ID_FILE_OPEN:
        return Draw([](QPainter& p) {
            p.setBrush(QColor(230, 190, 90));
            p.drawRect(QRectF(1.5, 4.5, 12, 9));
            // The front flap is drawn after the back and covers its lower part.
            p.setBrush(QColor(250, 215, 120));
            p.drawPolygon(
                QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
        });
    case ID_FILE_SAVE:
        return Draw([](QPainter& p) {
            p.setBrush(kBlue);
            p.drawRect(QRectF(2.5, 2.5, 11, 11));
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 2.5, 7, 5));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(5.5, 9.5, 5, 4));
        });
    case ID_EDIT_FIND:
        return Draw([](QPainter& p) { Magnifier(p, QPointF(6.5, 6.5), 4); });
    case ID_EDIT_CUT:
        return Draw([](QPainter& p) {
            // The blades cross at x = 8, and each ends just above the opposite ring.
            p.drawLine(QPointF(5, 2), QPointF(10, 10));
            p.drawLine(QPointF(11, 2), QPointF(6, 10));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(5, 12), 2.2, 2.2);
            p.drawEllipse(QPointF(11, 12), 2.2, 2.2);
        });
    case ID_EDIT_COPY:
        return Draw([](QPainter& p) {
            Page(p, QRectF(1.5, 1.5, 8, 10));
            // Drawn second, so its paper hides the part of the back sheet behind it; only this
            // sheet carries lines.
            Page(p, QRectF(6.5, 4.5, 8, 10));
            Lines(p, QRectF(6.5, 4.5, 8, 10), 3);
        });
    case ID_EDIT_PASTE:
        return Draw([](QPainter& p) {
            p.setBrush(kWood);
            p.drawRoundedRect(QRectF(2.5, 2.5, 10, 12), 1, 1);
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(5.5, 1.5, 4, 2));
            Page(p, QRectF(7.5, 6.5, 7, 8));
        });
    case ID_FILE_PRINT:
        return Draw([](QPainter& p) {
            Page(p, QRectF(4.5, 1.5, 7, 6));
            p.setBrush(QColor(190, 190, 190));
            p.drawRect(QRectF(1.5, 6.5, 13, 6));
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 10.5, 7, 4));
        });
    case ID_FILE_PRINT_PREVIEW:
        return Draw([](QPainter& p) {
            Page(p, QRectF(1.5, 1.5, 10, 13));
            Lines(p, QRectF(1.5, 1.5, 10, 13), 2);
            // Comes last so that the lens lies over the sheet and its lines.
            Magnifier(p, QPointF(9, 9), 3);
        });
    case ID_APP_ABOUT:
        return Draw([](QPainter& p) {
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            Text(p, QRectF(1.5, 1.5, 13, 13), QStringLiteral("?"), 11, Qt::white);
        });
    case ID_TRANSPOSE_SONG:
        return Draw([](QPainter& p) {
            Triangle(p, QPointF(4, 1.5), QPointF(7.5, 6.5), QPointF(0.5, 6.5), kGreen);
            Triangle(p, QPointF(12, 14.5), QPointF(15.5, 9.5), QPointF(8.5, 9.5), kRed);
            Text(p, QRectF(6, 0, 10, 9), QStringLiteral("#"), 9, g_ink);
            Text(p, QRectF(0, 7, 10, 9), QStringLiteral("b"), 9, g_ink);
        });
    case ID_PREVIOUS_CHORD:
        return Draw([](QPainter& p) {
            // The mirror image of the next-chord picture about x = 8: the tip at 2 here is at 14
            // there, and the bar from 10.5 to 12.5 is there from 3.5 to 5.5. Change both together.
            Triangle(p, QPointF(2, 8), QPointF(9, 3), QPointF(9, 13), kBlue);
            p.setBrush(kBlue);
            p.drawRect(QRectF(10.5, 3.5, 2, 9));
        });
    case ID_NEXT_CHORD:
        return Draw([](QPainter& p) {
            p.setBrush(kBlue);
            p.drawRect(QRectF(3.5, 3.5, 2, 9));
            Triangle(p, QPointF(14, 8), QPointF(7, 3), QPointF(7, 13), kBlue);
        });
    case ID_MASK_LONE_AS:
        return Draw([](QPainter& p) {
            // The comparison works because ChooseInk only ever assigns one of the two ink
            // constants. The picture is a single letter with no outline, so its colour alone has
            // to stand out from the desktop.
            Text(p, QRectF(0, 0, 16, 16), QStringLiteral("@"), 13, g_ink == kLightInk ? kLightRed : kRed);
        });
    case ID_TRANSPOSITION_KEY:
        return Draw([](QPainter& p) {
            p.setBrush(QColor(220, 180, 40));
            p.drawEllipse(QPointF(5, 8), 3.5, 3.5);
            p.drawRect(QRectF(8.5, 7, 6.5, 2));
            p.drawRect(QRectF(12, 9, 1.5, 2.5));
            p.setBrush(kPaper);
            // The hole is painted in the paper colour, not cut out, so the desktop does not show
            // through it.
            p.drawEllipse(QPointF(5, 8), 1.2, 1.2);
        });
    case ID_SHOW_CHORDS_USED:
    case ID_CHORDS_USED:
        return Draw([](QPainter& p) {
            Page(p, QRectF(2.5, 1.5, 11, 13));
            // The three boxes are 6 high but only 4 apart, so they overlap; the centred names
            // still sit at y 4.5, 8.5 and 12.5.
            Text(p, QRectF(2.5, 1.5, 11, 6), QStringLiteral("C"), 6, kBlue);
            Text(p, QRectF(2.5, 5.5, 11, 6), QStringLiteral("Am"), 6, kBlue);
            Text(p, QRectF(2.5, 9.5, 11, 6), QStringLiteral("G"), 6, kBlue);
        });
    case ID_CHORD_DIAGRAM:
        return Draw([](QPainter& p) {
            p.setBrush(kPaper);
            p.drawRect(QRectF(2.5, 2.5, 11, 11));
            // Four inner lines and the two sides of the square make six strings, 11 / 5 = 2.2
            // apart.
            for (int i = 1; i < 5; ++i)
                p.drawLine(QPointF(2.5 + 2.2 * i, 2.5), QPointF(2.5 + 2.2 * i, 13.5));
            // Three inner lines divide the height into four frets of 11 / 4 = 2.75.
            for (int i = 1; i < 4; ++i)
                p.drawLine(QPointF(2.5, 2.5 + 2.75 * i), QPointF(13.5, 2.5 + 2.75 * i));
            p.setBrush(kRed);
            p.setPen(Qt::NoPen);
            // The dots sit on strings and between frets: 6.9 is 2.5 + 2 x 2.2, and 6.6 is about
            // midway between the lines at 5.25 and 8. The other dot is one string and one fret
            // further on.
            p.drawEllipse(QPointF(6.9, 6.6), 1.4, 1.4);
            p.drawEllipse(QPointF(9.1, 9.4), 1.4, 1.4);
        });
    case ID_SET_AUDIO_RHYTHM:
    case ID_AUDIO_CONTROL_PANEL:
        return Draw([](QPainter& p) {
            for (int i = 0; i < 3; ++i) {
                const double x = 3.5 + 4.5 * i;
                p.drawLine(QPointF(x, 2), QPointF(x, 14));
                p.setBrush(kWood);
                // The remainder staggers the three knobs: their tops lie at 7.5, 11 and 4 from
                // left to right.
                p.drawRect(QRectF(x - 1.5, 4 + 3.5 * ((i + 1) % 3), 3, 2.5));
            }
        });
    case ID_RESET:
        return Draw([](QPainter& p) {
            p.setBrush(g_ink);
            p.drawRect(QRectF(2.5, 3.5, 2, 9));
            // The tip at 4.5 touches the right edge of the bar, 2.5 + 2.
            Triangle(p, QPointF(4.5, 8), QPointF(13.5, 3), QPointF(13.5, 13), g_ink);
        });
    case ID_PAUSE:
        return Draw([](QPainter& p) {
            p.setBrush(g_ink);
            p.drawRect(QRectF(3.5, 3.5, 3, 9));
            p.drawRect(QRectF(9.5, 3.5, 3, 9));
        });
    case ID_PLAY:
        return Draw([](QPainter& p) {
            Triangle(p, QPointF(3.5, 2.5), QPointF(13.5, 8), QPointF(3.5, 13.5), kGreen);
        });
    case ID_MIDI_DEVICES:
        return Draw([](QPainter& p) {
            p.setBrush(QColor(60, 60, 60));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(kPaper);
            // Without this the ink outline would make the small pins look larger and darker.
            p.setPen(Qt::NoPen);
            for (QPointF pin :
                 {QPointF(4.5, 8), QPointF(5.5, 5), QPointF(8, 4), QPointF(10.5, 5), QPointF(11.5, 8)})
                p.drawEllipse(pin, 1, 1);
        });
    case ID_SEARCH_INTERNET:
    case ID_SEARCH_INTERNET_MENU:
        return Draw([](QPainter& p) {
            p.setBrush(QColor(120, 180, 230));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(5, 1.5, 6, 13));
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
            // At 3.5 units from the centre the circle of radius 6.5 is about 5.5 wide to either
            // side, so a line from 3 to 13 stays inside it.
            p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
            p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
        });
    case ID_FRW_HOME:
        return Draw([](QPainter& p) {
            Triangle(p, QPointF(8, 1.5), QPointF(15, 8), QPointF(1, 8), kRed);
            p.setBrush(kPaper);
            p.drawRect(QRectF(3.5, 8, 9, 6.5));
            p.setBrush(kWood);
            p.drawRect(QRectF(7, 10.5, 2.5, 4));
        });
    default:
        // Becomes a null icon in ButtonImage.
        return QPixmap();
    }
}

// A guitar pick with the product's initial: the program's icon.
QPixmap ProgramPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The icon is drawn at its final pixel size, not shrunk from a larger picture.
    PaintProgramIcon(p, size);
    return pixmap;
}

// The splash window's picture: a fretboard with a chord fingered on it, the product's name and
// pick, and the chords of a song. The version label sits on the light strip at the bottom.
QPixmap SplashPixmap()
{
    // Everything below is placed in pixels of this fixed size, so changing it means moving the
    // contents too.
    constexpr int kWidth = 519;
    constexpr int kHeight = 524;
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient night(0, 0, 0, kHeight);
    night.setColorAt(0, QColor(58, 34, 20));
    night.setColorAt(1, QColor(24, 14, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(night);
    // The panel ends at 24 + 440 = 464, which leaves the lowest 60 rows white.
    p.drawRoundedRect(QRectF(24, 24, kWidth - 48, kHeight - 84), 18, 18);

    // The fretboard, seen from the player: six strings across five frets, the nut at the top.
    const QRectF board(64, 92, 150, 300);
    QLinearGradient wood(board.topLeft(), board.topRight());
    wood.setColorAt(0, QColor(120, 72, 36));
    wood.setColorAt(0.5, QColor(150, 94, 48));
    wood.setColorAt(1, QColor(112, 66, 32));
    p.setBrush(wood);
    p.drawRect(board);
    p.setBrush(QColor(236, 228, 204));
    p.drawRect(QRectF(board.left() - 4, board.top() - 10, board.width() + 8, 10));
    p.setPen(QPen(QColor(196, 196, 188), 3));
    // Lines fall at 152, 212 and so on; the fifth, at 92 + 300 = 392, is the board's lower edge.
    for (int fret = 1; fret <= 5; ++fret)
        p.drawLine(QPointF(board.left(), board.top() + fret * 60),
                   QPointF(board.right(), board.top() + fret * 60));
    for (int string = 0; string < 6; ++string) {
        // The strings run from x = 74 to 204, 10 inside each edge of the board: 10 + 5 x 26 + 10 =
        // 150.
        const double x = board.left() + 10 + string * 26;
        // The leftmost string is 3 pixels thick, and each one to its right is 0.4 thinner, down to
        // 1.
        p.setPen(QPen(QColor(230, 226, 214), 1 + (5 - string) * 0.4));
        p.drawLine(QPointF(x, board.top() - 10), QPointF(x, board.bottom()));
    }
    // C major: strings 5, 4 and 2 stopped at frets 3, 2 and 1; the low E muted.
    const struct
    {
        // Counted from 0 at the thickest string on the left, unlike the players' numbering above:
        // 1 here is string 5.
        int string;
        int fret;
    } fingers[] = {{1, 3}, {2, 2}, {4, 1}};
    p.setPen(QPen(QColor(20, 50, 20), 2));
    // Each dot goes to the middle of its fret's space, half of 60 above the fret line: {1, 3}
    // lands at x = 64 + 10 + 26 = 100, y = 92 + 180 - 30 = 242.
    p.setBrush(QColor(30, 140, 60));
    for (const auto& finger : fingers)
        p.drawEllipse(QPointF(board.left() + 10 + finger.string * 26, board.top() + finger.fret * 60 - 30),
                      11, 11);
    p.setPen(QPen(QColor(200, 60, 40), 3));
    // The x of the leftmost string; the cross spans y 62 to 76, just above the nut, whose top is
    // at 82.
    const double muted = board.left() + 10;
    p.drawLine(QPointF(muted - 7, board.top() - 30), QPointF(muted + 7, board.top() - 16));
    p.drawLine(QPointF(muted + 7, board.top() - 30), QPointF(muted - 7, board.top() - 16));

    // The name, the pick and what the program is for.
    QFont title(QStringLiteral("DejaVu Serif"));
    // Sizes here are in pixels, not points, so the text keeps its proportion to the picture at any
    // screen resolution.
    title.setPixelSize(64);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(246, 232, 196));
    p.drawText(QRectF(226, 120, 270, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Fret"));
    p.drawText(QRectF(226, 190, 270, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("wise"));
    // A 168-pixel copy is drawn into 84 pixels, at half its size.
    p.drawPixmap(QRectF(384, 54, 84, 84), ProgramPixmap(168), QRectF(0, 0, 168, 168));
    QFont words(QStringLiteral("DejaVu Sans"));
    words.setPixelSize(19);
    p.setFont(words);
    p.setPen(QColor(222, 196, 150));
    p.drawText(QRectF(228, 278, 250, 90), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Chord sheets for guitarists: found, transposed, fingered and played."));

    // A line of a song with its chords.
    QFont chords(QStringLiteral("DejaVu Sans Mono"));
    chords.setPixelSize(24);
    chords.setBold(true);
    p.setFont(chords);
    p.setPen(QColor(236, 150, 60));
    p.drawText(QRectF(56, 404, 420, 32), Qt::AlignLeft, QStringLiteral("C     G/B    Am    F"));
    chords.setBold(false);
    chords.setPixelSize(20);
    p.setFont(chords);
    p.setPen(QColor(210, 200, 180));
    p.drawText(QRectF(56, 434, 420, 30), Qt::AlignLeft, QStringLiteral("Sing it once, then sing it again"));
    return pixmap;
}

} // namespace

// Draws the pick and its letter on a 32-unit grid scaled to `size`, so 64 doubles everything. It
// paints at the painter's current origin and puts the painter's state back afterwards, so it can
// be used within a larger drawing.
void PaintProgramIcon(QPainter& p, double size)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    QPainterPath pick;
    // Three curves run from the tip at the bottom, up the left side, across the top and back to
    // the tip, which closes the outline.
    pick.moveTo(16, 30);
    pick.cubicTo(6, 20, 1, 12, 3, 7);
    pick.cubicTo(5, 2, 27, 2, 29, 7);
    pick.cubicTo(31, 12, 26, 20, 16, 30);
    QLinearGradient fill(0, 0, 32, 32);
    fill.setColorAt(0, QColor(230, 120, 40));
    fill.setColorAt(1, QColor(150, 50, 20));
    p.setBrush(fill);
    p.setPen(QPen(QColor(90, 30, 10), 1.2));
    p.drawPath(pick);
    // The letter as an outline, so that a vector copy of the icon needs no font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    font.setBold(true);
    QPainterPath letter;
    // The text's baseline starts at (0, 0); the path is moved into place below.
    letter.addText(0, 0, font, QStringLiteral("F"));
    const QRectF box(0, 3, 32, 20);
    const QFontMetricsF metrics(font);
    // Finds the baseline start that centres the letter on (16, 13). Baselines lie below the middle
    // of a text line: with an ascent of 15 and a descent of 4 the shift is 5.5, giving y = 18.5.
    const QPointF origin(box.center().x() - metrics.horizontalAdvance(QStringLiteral("F")) / 2,
                         box.center().y() + (metrics.ascent() - metrics.descent()) / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(letter.translated(origin));
    p.restore();
}

// Paints a button's picture on first use and returns the cached icon after that. The ink chosen at
// that moment stays with the icon until the program ends. Unknown ids are cached too, as null
// icons. The cache has no lock, and pixmaps belong to the GUI thread, so call it only from there.
QIcon ButtonImage(int commandId)
{
    static std::map<int, QIcon> cache;
    auto it = cache.find(commandId);
    if (it == cache.end())
        it = cache.emplace(commandId, QIcon(ButtonPixmap(commandId))).first;
    return it->second;
}

// The sizes differ by id: the discs have 128 x 128 pixels at a ratio of 4, the document picture 32
// x 32 and the program's icon 64 x 64. An unknown id gets the program's icon, not a null pixmap.
QPixmap IconPixmap(int id)
{
    switch (id) {
    case IDI_TOP:
    case IDI_FRETTED:
        return DiagramIconPixmap(id);
    case IDR_FRWTYPE:
        return Draw([](QPainter& p) {
            Page(p, QRectF(2.5, 0.5, 11, 15));
            Text(p, QRectF(2.5, 1.5, 11, 7), QStringLiteral("G"), 6, kBlue);
            Lines(p, QRectF(2.5, 6, 11, 9), 3);
        });
    case IDR_MAINFRAME:
    default:
        return ProgramPixmap(64);
    }
}

// The discs stay vector shapes here, unlike in IconPixmap. Other ids are wrapped as a single
// pixmap, so an unknown one again shows the program's icon.
QIcon Icon(int id)
{
    if (id == IDI_TOP || id == IDI_FRETTED)
        return DiagramIcon(id);
    if (id == IDR_MAINFRAME) {
        QIcon icon;
        // With several sizes in the icon, Qt can pick one near the size it needs instead of
        // scaling a single image.
        for (int size : {16, 32, 48, 64, 128})
            icon.addPixmap(ProgramPixmap(size));
        return icon;
    }
    return QIcon(IconPixmap(id));
}

// Paints the picture on each call and caches nothing, so a caller that shows it often should keep
// the result. Ids other than the two bitmaps give a null pixmap.
QPixmap Bitmap(int id)
{
    if (id == IDB_SPLASH)
        return SplashPixmap();
    if (id != IDB_PRODUCT)
        return QPixmap();
    // The product picture: the pick on a fretboard.
    QPixmap pixmap(72, 72);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(92, 56, 28));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 8, 64, 56), 6, 6);
    p.setPen(QPen(QColor(220, 220, 210), 1.5));
    // Six strings from x = 10 to 10 + 5 x 10.4 = 62, inside the board's edges at 4 and 68.
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPointF(10 + 10.4 * i, 10), QPointF(10 + 10.4 * i, 62));
    p.setPen(QPen(QColor(200, 190, 150), 2.5));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(6, 20 + 13 * i), QPointF(66, 20 + 13 * i));
    // Last, so the pick covers the strings and frets.
    p.drawPixmap(QRectF(20, 18, 40, 40), ProgramPixmap(80), QRectF(0, 0, 80, 80));
    return pixmap;
}

// Ties the frame to the resource lookups. The entries are matched to the structure's members by
// position, and the last two both take an id and return an icon, so swapping them could go
// unnoticed by the compiler. The table is built once and stays valid until the program ends.
const platform::FrameResources& MainFrameResources()
{
    static const platform::FrameResources resources{
        [](int id) { return Menu(id); },        [](int id) { return Accelerators(id); },
        [](int id) { return Toolbar(id); },     [](int id) { return LoadString(id); },
        [](int id) { return ButtonImage(id); }, [](int id) { return Icon(id); },
    };
    return resources;
}

} // namespace fw::res
