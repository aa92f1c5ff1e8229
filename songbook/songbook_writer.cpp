/*
 * Turns song texts into one PDF held in memory, and from there into a file. Each song becomes a
 * sheet, with its chord shapes and its wrapped header lines kept in lists under the same index;
 * fonts measured on the PDF device give the layout its sizes, and the layout then hands out pages
 * of positioned items that a painter draws. Header lines have to be counted before the layout
 * runs, and the painting has to end before links and outline are added to the finished bytes.
 * Separate functions find, sort and decode the song files.
 */
#include "songbook_writer.h"

#include "diagram/chord_diagram_drawing.h"
#include "engine/transposition.h"
#include "logic/pdf_navigation.h"
#include "platform/window/file_io.h"
#include "platform/window/fonts.h"
#include "platform/window/text_model.h"
#include "resources/chord_diagram.h"
#include "resources/product.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QSaveFile>
#include <algorithm>
#include <vector>

namespace fw::songbook {
namespace {

// The diagram window's drawing, in its pixels: the grid from x 44 to 236 with the fret label to
// 272, the discs from the nut (y 0) down to the sixth fret line (y 224). A book shows the part
// from x 40 to 276 and y 0 to 232 below a band for the chord's name, at this many points per
// pixel: the grid is then 20 mm wide.
constexpr double kDiagramScale = 0.30;
constexpr double kDiagramLeft = 40;
constexpr double kDiagramRight = 276;
constexpr double kDiagramBottom = 232;
// Middle of the grid, (44 + 236) / 2; chord names are centred on it and not on the part shown,
// whose middle lies at 158 because of the fret label.
constexpr double kGridCentre = 140;
// In points, unlike the limits above, so Diagram adds it outside the scaled drawing.
constexpr double kDiagramTitleBand = 13;
// The labels on the discs, in the window's pixels (its dialog font of 10 points at 96 to the inch).
constexpr double kDiscLabelPixels = 13.3;

const QColor kInk(24, 24, 28);
const QColor kChordColor(22, 82, 170);
const QColor kQuietInk(96, 96, 104);
const QColor kRule(190, 190, 196);

const char* const kContentsHeading = "Contents";
const char* const kDefaultBookTitle = "Songbook";

QFont Font(const char* family, double points, bool bold = false)
{
    QFont font{QString::fromLatin1(family)};
    // The hint steers Qt's substitute when the family is not installed: a song's text stays in
    // columns only if that substitute is monospaced as well.
    font.setStyleHint(std::string_view(family).find("Mono") != std::string_view::npos ? QFont::Monospace
                                                                                      : QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

struct Fonts
{
    QFont text;
    QFont chord;
    QFont title;
    QFont info;
    QFont footer;
    QFont diagramTitle;
    QFont discLabel;
    QFont contentsTitle;
    QFont contentsHeading;
    QFont contentsEntry;
};

// One column gets song text of 10 points, more columns 8. Text and chord fonts share a size,
// because Row places both by the single character width that Metrics measures.
Fonts MakeFonts(int columns)
{
    const double textSize = columns > 1 ? 8.0 : 10.0;
    // The values fill the struct in the order its members are declared, so a new font needs its
    // place in both lists; the empty one is discLabel, set below.
    Fonts fonts{Font("DejaVu Sans Mono", textSize),
                Font("DejaVu Sans Mono", textSize, true),
                Font("DejaVu Sans", 16, true),
                Font("DejaVu Sans", 9.5),
                Font("DejaVu Sans", 9),
                Font("DejaVu Sans", 8.5, true),
                {},
                Font("DejaVu Sans", 20, true),
                Font("DejaVu Sans", 13),
                Font("DejaVu Sans", 11)};
    const platform::DialogTemplate& dialog = *res::Dialog(res::IDD_CHORD_DIAGRAM);
    fonts.discLabel = platform::LookAlikeFont(dialog.fontFace, dialog.pointSize);
    // Replaces the dialog's point size. The label is drawn under the diagram's scale, so it comes
    // out at 13.3 * 0.30, about 4 points, on paper.
    fonts.discLabel.setPointSizeF(kDiscLabelPixels);
    return fonts;
}

// The diagram window's discs for paper: the same colours and size, flat with a darker rim, since a
// shaded disc costs a shading of its own in the file and prints no better.
class PrintedDisc : public QIconEngine
{
public:
    explicit PrintedDisc(QColor color) : m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->translate(rect.topLeft());
        // Brings the disc's own 32 by 32 units to the size asked for; with its rim the circle
        // reaches from 3 to 29.
        painter->scale(rect.width() / 32.0, rect.height() / 32.0);
        painter->setBrush(m_color);
        painter->setPen(QPen(m_color.darker(180), 1.0));
        painter->drawEllipse(QRectF(3.5, 3.5, 25, 25));
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    QIconEngine* clone() const override { return new PrintedDisc(m_color); }

private:
    QColor m_color;
};

QIcon PrintedIcon(int id)
{
    return QIcon(new PrintedDisc(res::DiagramDiscColor(id)));
}

// Sizes for the layout in the device's units, which are points once SongbookPdf has set 72 to the
// inch. Fonts are measured against the device they will be painted on; measured for a screen, the
// lines and columns planned here would not match those drawn.
LayoutMetrics Metrics(const QPaintDevice& device, const QRect& page, const Fonts& fonts)
{
    LayoutMetrics m;
    m.pageWidth = page.width();
    m.pageHeight = page.height();
    const QFontMetricsF text(fonts.text, &device);
    m.charWidth = text.horizontalAdvance(QLatin1Char('M'));
    m.lineHeight = text.lineSpacing();
    m.titleHeight = QFontMetricsF(fonts.title, &device).lineSpacing() + 2;
    m.infoHeight = QFontMetricsF(fonts.info, &device).lineSpacing() + 2;
    m.headerGap = 10;
    // 236 * 0.30 = 70.8 points wide and 13 + 232 * 0.30 = 82.6 points high.
    m.diagramWidth = (kDiagramRight - kDiagramLeft) * kDiagramScale;
    m.diagramHeight = kDiagramTitleBand + kDiagramBottom * kDiagramScale;
    m.diagramGap = 6;
    m.contentsHeadingHeight = QFontMetricsF(fonts.contentsTitle, &device).lineSpacing() +
                              QFontMetricsF(fonts.contentsHeading, &device).lineSpacing() + 16;
    m.contentsLineHeight = QFontMetricsF(fonts.contentsEntry, &device).lineSpacing() + 3;
    return m;
}

// The header's values in lines of `width`: one after another with a gap between them, a value
// that does not fit on the line begun on the next one, and one wider than a line broken at its
// blanks.
QStringList HeaderLines(const SongSheet& sheet, const QFontMetricsF& metrics, double width)
{
    const QString gap = QStringLiteral("     ");
    // Starting with one empty line means the result has at least one line even for a song without
    // header values, and that lines.back() is valid at once.
    QStringList lines{QString()};
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    for (const std::string& value : HeaderValues(sheet)) {
        const QString text = QString::fromStdString(value);
        if (lines.back().isEmpty() || fits(lines.back() + gap + text)) {
            lines.back() += (lines.back().isEmpty() ? QString() : gap) + text;
            if (fits(lines.back()))
                continue;
        } else {
            lines << text;
            if (fits(text))
                continue;
        }
        // Too wide for any line: its words, as many as fit on each line.
        const QStringList words = lines.takeLast().split(QLatin1Char(' '));
        // takeLast has removed the wide value and may have left the list empty, so the words need
        // a fresh line to start on. With room for 10 characters, 'one two three' gives 'one two'
        // and 'three'.
        lines << QString();
        for (const QString& word : words) {
            // A word wider than the whole line still gets a line to itself and runs over; words
            // are not split. The last line stays open, so the next value may follow on it after
            // the gap.
            if (!lines.back().isEmpty() && !fits(lines.back() + QLatin1Char(' ') + word))
                lines << QString();
            lines.back() += (lines.back().isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
    }
    return lines;
}

// Spans are half open: a chord at column 4 with width 3 covers 4, 5 and 6, but not 7.
bool InChord(const SheetLine& line, int column)
{
    return std::any_of(line.chords.begin(), line.chords.end(), [column](const ChordSpan& s) {
        return s.column <= column && column < s.column + s.width;
    });
}

// Draws the pages of a finished layout through a painter already begun on the PDF. It keeps
// references to the sheets, shapes, headers, layout, metrics and fonts, so these must outlive it
// and stay unchanged while pages are painted; item.song indexes the per-song lists alike.
class BookPainter
{
public:
    BookPainter(QPainter& painter, const std::vector<SongSheet>& sheets,
                const std::vector<std::vector<CChordShape>>& shapes, const std::vector<QStringList>& headers,
                const BookLayout& layout, const LayoutMetrics& metrics, const Fonts& fonts,
                const QString& title, bool leftHanded)
        : m_p(painter), m_sheets(sheets), m_shapes(shapes), m_headers(headers), m_layout(layout),
          m_m(metrics), m_fonts(fonts), m_title(title), m_leftHanded(leftHanded),
          m_topIcon(PrintedIcon(res::IDI_TOP)), m_frettedIcon(PrintedIcon(res::IDI_FRETTED))
    {}

    void PaintPage(int index)
    {
        for (const PageItem& item : m_layout.pages[index].items) {
            switch (item.kind) {
            case ItemKind::ContentsHeading:
                ContentsHeading(item);
                break;
            case ItemKind::ContentsEntry:
                ContentsEntry(item);
                break;
            case ItemKind::Header:
                Header(item);
                break;
            case ItemKind::Row:
                Row(item);
                break;
            case ItemKind::Diagram:
                Diagram(item);
                break;
            }
        }
        Footer(index);
    }

private:
    double Ascent(const QFont& font) const { return QFontMetricsF(font, m_p.device()).ascent(); }

    void Text(const QFont& font, const QColor& color, QPointF baseline, const QString& text)
    {
        m_p.setFont(font);
        m_p.setPen(color);
        m_p.drawText(baseline, text);
    }

    void ContentsHeading(const PageItem& item)
    {
        const double titleLine = QFontMetricsF(m_fonts.contentsTitle, m_p.device()).lineSpacing();
        Text(m_fonts.contentsTitle, kInk, {item.x, item.y + Ascent(m_fonts.contentsTitle)}, m_title);
        Text(m_fonts.contentsHeading, kQuietInk,
             {item.x, item.y + titleLine + Ascent(m_fonts.contentsHeading)},
             QString::fromLatin1(kContentsHeading));
    }

    void ContentsEntry(const PageItem& item)
    {
        const QFontMetricsF metrics(m_fonts.contentsEntry, m_p.device());
        // Page indices start at 0 and printed numbers at 1, counted over the contents pages too,
        // as Footer prints them.
        const QString number = QString::number(m_layout.songFirstPages[item.song] + 1);
        const double numberWidth = metrics.horizontalAdvance(number);
        // Keeps 36 points free between title and number: with 6 points of space at each end, the
        // longest title still leaves 24 points of dots.
        const QString title = metrics.elidedText(QString::fromStdString(m_sheets[item.song].title),
                                                 Qt::ElideRight, item.width - numberWidth - 36);
        const double baseline = item.y + metrics.ascent();
        Text(m_fonts.contentsEntry, kInk, {item.x, baseline}, title);
        Text(m_fonts.contentsEntry, kInk, {item.x + item.width - numberWidth, baseline}, number);
        // A dotted leader, drawn as a line so that the text reads title, then page.
        QPen dots(kRule, 1.0, Qt::DotLine);
        m_p.setPen(dots);
        const double from = item.x + metrics.horizontalAdvance(title) + 6;
        const double to = item.x + item.width - numberWidth - 6;
        if (to > from)
            m_p.drawLine(QPointF(from, baseline), QPointF(to, baseline));
    }

    void Header(const PageItem& item)
    {
        const SongSheet& sheet = m_sheets[item.song];
        const QFontMetricsF titleMetrics(m_fonts.title, m_p.device());
        const QString title =
            titleMetrics.elidedText(QString::fromStdString(sheet.title), Qt::ElideRight, item.width);
        Text(m_fonts.title, kInk, {item.x, item.y + titleMetrics.ascent()}, title);
        const double infoTop = item.y + m_m.titleHeight;
        const QStringList& lines = m_headers[item.song];
        for (qsizetype i = 0; i < lines.size(); ++i)
            Text(m_fonts.info, kQuietInk,
                 {item.x, infoTop + static_cast<double>(i) * m_m.infoHeight + Ascent(m_fonts.info)},
                 lines[i]);
        m_p.setPen(QPen(kRule, 0.6));
        const double rule = item.y + item.height + 3;
        m_p.drawLine(QPointF(item.x, rule), QPointF(item.x + item.width, rule));
    }

    void Row(const PageItem& item)
    {
        const SheetLine& line = m_sheets[item.song].lines[item.index];
        const int end = std::min(item.to, line.Columns());
        const double baseline = item.y + Ascent(m_fonts.text);
        int c = item.from;
        // Each run is placed by its column and not after the run before it, so small differences
        // in the fonts' advances cannot add up from run to run. In 'Am  C  ' with chords at
        // columns 0 and 4, the scan starts at 0, ends with last = 4 and draws 'Am  C' as one text;
        // c goes on at 5 and skips the rest.
        while (c < end) {
            if (line.cells[c] == U' ') {
                ++c;
                continue;
            }
            // A run of one style; blanks inside it go with it, trailing ones do not.
            const bool chord = InChord(line, c);
            int last = c;
            // A cell of the other style ends the run. The first cell is not blank, so last is at
            // least c and the outer loop moves on.
            for (int e = c; e < end && (line.cells[e] == U' ' || InChord(line, e) == chord); ++e)
                if (line.cells[e] != U' ')
                    last = e;
            const QString text = QString::fromUcs4(line.cells.data() + c, last + 1 - c);
            // Columns count from item.from, so a row that starts in the middle of a line still
            // begins at the item's left edge.
            Text(chord ? m_fonts.chord : m_fonts.text, chord ? kChordColor : kInk,
                 {item.x + (c - item.from) * m_m.charWidth, baseline}, text);
            c = last + 1;
        }
    }

    void Diagram(const PageItem& item)
    {
        const SheetChord& chord = m_sheets[item.song].chords[item.index];
        // Shapes and chords are found by the same index, so the list from ShapesOf has to run
        // parallel to the sheet's chords.
        const CChordShape& shape = m_shapes[item.song][item.index];
        const double centre = item.x + (kGridCentre - kDiagramLeft) * kDiagramScale;
        const QFontMetricsF metrics(m_fonts.diagramTitle, m_p.device());
        const QString title = QString::fromStdString(chord.title);
        Text(m_fonts.diagramTitle, kInk,
             {centre - metrics.horizontalAdvance(title) / 2, item.y + metrics.ascent()}, title);
        m_p.save();
        // Left-handed, the drawing is mirrored about the grid's middle: the grid and the title stay
        // in their places and the fret label stands left of the grid, from x 8 to 40, in the gap
        // before the diagram (or the page's margin), where a right-handed diagram has nothing.
        m_p.translate(item.x - kDiagramLeft * kDiagramScale, item.y + kDiagramTitleBand);
        // The translation comes before the scale, so its offsets are in points: the 12 points
        // taken off x put window pixel 40 exactly on item.x.
        m_p.scale(kDiagramScale, kDiagramScale);
        m_p.setFont(m_fonts.discLabel);
        DrawChordDiagram(m_p, shape, 0, m_topIcon, m_frettedIcon, DiagramLabels::Outlines, m_leftHanded);
        m_p.restore();
    }

    void Footer(int index)
    {
        const QFontMetricsF metrics(m_fonts.footer, m_p.device());
        const QString number = QString::number(index + 1);
        const double baseline = m_m.pageHeight - m_m.marginBottom / 2 + metrics.ascent() / 2;
        Text(m_fonts.footer, kQuietInk, {(m_m.pageWidth - metrics.horizontalAdvance(number)) / 2, baseline},
             number);
    }

    QPainter& m_p;
    const std::vector<SongSheet>& m_sheets;
    const std::vector<std::vector<CChordShape>>& m_shapes;
    const std::vector<QStringList>& m_headers;
    const BookLayout& m_layout;
    const LayoutMetrics& m_m;
    const Fonts& m_fonts;
    QString m_title;
    bool m_leftHanded;
    QIcon m_topIcon;
    QIcon m_frettedIcon;
};

// Puts the text back together from the lines, split at line feeds, and the list of their ends: end
// i follows line i. With two lines and one end the second line gets none, so a text that stops
// without a line end stays that way.
std::string EngineTextOf(const platform::DecodedText& decoded)
{
    std::string text;
    const QStringList lines = decoded.text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        text += lines[i].toStdString();
        if (i < static_cast<qsizetype>(decoded.lineEnds.size())) {
            const platform::LineEnd end = decoded.lineEnds[static_cast<std::size_t>(i)];
            // A lone carriage return reads as CR LF, as the song view completes it.
            text += end == platform::LineEnd::Cr ? "\r\n" : platform::LineEndBytes(end);
        }
    }
    return text;
}

// Names compared ignoring case, a run of digits by its value: song2 before song10.
int NameOrder(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Without leading zeros, the longer run is the larger number.
            QStringView x = QStringView(a).mid(i, ei - i);
            QStringView y = QStringView(b).mid(j, ej - j);
            // The last digit stays, so a run of zeros is compared as a single 0.
            while (x.size() > 1 && x.front() == u'0')
                x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0')
                y = y.mid(1);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        if (const int c = QString::compare(QString(a[i]), QString(b[j]), Qt::CaseInsensitive); c != 0)
            return c;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Names equal so far, such as 'Song1' and 'song01', are ordered by their plain characters, so
    // the result is 0 only for identical names and the sorted order does not depend on the order
    // the folder was read in.
    return QString::compare(a, b);
}

} // namespace

bool IsSongFileName(const QString& name)
{
    static const QStringList endings{QStringLiteral("crd"), QStringLiteral("chopro"), QStringLiteral("cho"),
                                     QStringLiteral("pro"), QStringLiteral("txt")};
    // Only the part after the last dot counts: 'My.Song.CHO' passes, while a name without a dot
    // has an empty ending and does not.
    return endings.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive);
}

QStringList SongsOfFolder(const QString& folder)
{
    const QDir dir(folder);
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Readable))
        if (IsSongFileName(name))
            names << name;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return NameOrder(a, b) < 0; });
    QStringList paths;
    for (const QString& name : names)
        paths << dir.filePath(name);
    return paths;
}

bool ReadSongFile(const QString& path, SongSource& song, QString& error)
{
    QByteArray bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        error = QStringLiteral("cannot read '%1'").arg(path);
        return false;
    }
    song.name = QFileInfo(path).completeBaseName();
    song.text = EngineTextOf(platform::DecodeFileText(bytes));
    return true;
}

QByteArray SongbookPdf(std::span<const SongSource> songs, const BookOptions& options)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Points as the painter's units, as the layout measures them.
    writer.setResolution(72);
    // The page has to be set before its width and height are read for Metrics below. Zero margins
    // put the painter's origin in the corner of the paper; the book's own margins come from the
    // metrics.
    writer.setPageLayout(QPageLayout(options.paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    LayoutOptions layoutOptions = options.layout;
    // Overrides what the caller asked for: a single song gets no contents.
    layoutOptions.contents = songs.size() > 1;
    const Fonts fonts = MakeFonts(layoutOptions.columns);
    const LayoutMetrics metrics = Metrics(writer, QRect(0, 0, writer.width(), writer.height()), fonts);
    const QFontMetricsF infoMetrics(fonts.info, &writer);
    const double headerWidth = metrics.pageWidth - metrics.marginLeft - metrics.marginRight;

    const SheetChoices choices{options.shapes, options.tuning, options.capoAdvice};
    std::vector<SongSheet> sheets;
    std::vector<std::vector<CChordShape>> shapes;
    std::vector<QStringList> headers;
    sheets.reserve(songs.size());
    shapes.reserve(songs.size());
    headers.reserve(songs.size());
    for (const SongSource& song : songs) {
        const std::string name = song.name.toStdString();
        // A book keeps the chords of its chord lines above their syllables.
        SongSheet& sheet = sheets.emplace_back(
            options.transpose == 0
                ? MakeSongSheet(song.text, name, choices)
                : MakeSongSheet(TransposeKeepingColumns(song.text, options.transpose), name, choices));
        shapes.push_back(ShapesOf(sheet, options.shapes));
        headers.push_back(HeaderLines(sheet, infoMetrics, headerWidth));
        // LayOutBook receives the sheets and not the wrapped lines, so their number has to be
        // stored here before it runs.
        sheet.headerLines = static_cast<int>(headers.back().size());
    }
    QString title = options.title;
    if (title.isEmpty())
        title = sheets.size() == 1 ? QString::fromStdString(sheets[0].title)
                                   : QString::fromLatin1(kDefaultBookTitle);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("%1 %2").arg(QString::fromUtf8(res::kProductName),
                                                  QString::fromUtf8(res::kVersionNumber)));
    const BookLayout layout = LayOutBook(sheets, metrics, layoutOptions);

    QPainter painter;
    if (!painter.begin(&writer))
        return QByteArray();
    painter.setRenderHint(QPainter::Antialiasing);
    BookPainter book(painter, sheets, shapes, headers, layout, metrics, fonts, title, options.leftHanded);
    // The writer opens with its first page in place, so three pages take two calls of newPage.
    for (int page = 0; page < static_cast<int>(layout.pages.size()); ++page) {
        if (page > 0)
            writer.newPage();
        book.PaintPage(page);
    }
    // Ending the painter makes the writer complete the PDF; before that, bytes holds only part of
    // it.
    painter.end();
    buffer.close();

    // The contents pages are the first ones, so their indices run from 0. Each entry becomes a
    // link as large as its item, to the page whose number it shows.
    std::vector<PdfLink> links;
    for (int page = 0; page < layout.contentsPages; ++page)
        for (const PageItem& item : layout.pages[page].items)
            if (item.kind == ItemKind::ContentsEntry)
                links.push_back({page,
                                 {item.x, item.y, item.x + item.width, item.y + item.height},
                                 layout.songFirstPages[item.song]});
    std::vector<PdfOutlineEntry> outline;
    if (layout.contentsPages > 0)
        outline.push_back({kContentsHeading, 0});
    for (std::size_t s = 0; s < sheets.size(); ++s)
        outline.push_back({sheets[s].title, layout.songFirstPages[s]});
    const std::optional<std::string> navigable = AddPdfNavigation(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), links, outline);
    // The PDF is complete without links and outline, so it is returned as it was when they cannot
    // be added.
    if (!navigable)
        return bytes;
    return QByteArray(navigable->data(), static_cast<qsizetype>(navigable->size()));
}

bool WriteSongbook(const QString& path, std::span<const SongSource> songs, const BookOptions& options,
                   QString& error)
{
    // The book is made before the file is touched, so a failure here leaves an existing file
    // alone.
    const QByteArray pdf = SongbookPdf(songs, options);
    if (pdf.isEmpty()) {
        error = QStringLiteral("cannot make the PDF of '%1'").arg(path);
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that commit puts in place of the old one; leaving
    // without a commit discards it. A short write counts as failure, and the checks stop at the
    // first one that fails.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        error = QStringLiteral("cannot write '%1': %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace fw::songbook
