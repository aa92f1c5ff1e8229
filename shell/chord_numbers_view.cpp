#include "chord_numbers_view.h"

#include "platform/window/accelerators.h"
#include "platform/window/text_model.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

namespace fw {

CChordNumbersView::CChordNumbersView(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool CChordNumbersView::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride && platform::IsAcceleratorKey(*static_cast<QKeyEvent*>(e))) {
        e->ignore();
        return true;
    }
    return QPlainTextEdit::event(e);
}

void CChordNumbersView::ShowSong(const std::string& song, int key, NumberStyle style)
{
    m_placed.clear();
    std::string numbers = WriteChordNumbers(song, key, style, &m_placed);
    if (numbers == m_numbers && song == m_song)
        return;
    m_song = song;
    m_numbers = std::move(numbers);
    const int scroll = verticalScrollBar()->value();
    setPlainText(platform::DecodeEngineText(m_numbers).text);
    verticalScrollBar()->setValue(scroll);
}

int CChordNumbersView::PositionOfByte(std::size_t offset) const
{
    // Lines are the same in the text and in the editor; within a line, a UTF-8 character is one
    // position (or two, for one outside the basic plane).
    offset = std::min(offset, m_numbers.size());
    const std::size_t lineStart = offset == 0 ? 0 : m_numbers.rfind('\n', offset - 1) + 1;
    const int line = static_cast<int>(
        std::count(m_numbers.begin(), m_numbers.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n'));
    std::size_t end = offset;
    if (end > lineStart && m_numbers[end - 1] == '\r')
        --end;
    const QString within =
        QString::fromUtf8(m_numbers.data() + lineStart, static_cast<qsizetype>(end - lineStart));
    const QTextBlock block = document()->findBlockByNumber(line);
    return block.isValid()
               ? block.position() + static_cast<int>(std::min<qsizetype>(within.size(), block.length() - 1))
               : 0;
}

void CChordNumbersView::ShowChord(std::size_t start, std::size_t end)
{
    const auto found =
        std::lower_bound(m_placed.begin(), m_placed.end(), start,
                         [](const NumberedChord& chord, std::size_t at) { return chord.sourceStart < at; });
    QTextCursor cursor(document());
    if (found != m_placed.end() && found->sourceStart == start) {
        // The chord's number, with its bass note's when the chord has one.
        std::size_t last = found->end;
        for (auto next = found + 1; next != m_placed.end() && next->sourceEnd <= end; ++next)
            last = next->end;
        cursor.setPosition(PositionOfByte(found->start));
        cursor.setPosition(PositionOfByte(last), QTextCursor::KeepAnchor);
    } else {
        // Not rewritten: the numbers text has the song's lines.
        const std::size_t lineStart = start == 0 ? 0 : m_song.rfind('\n', start - 1) + 1;
        const int line = static_cast<int>(
            std::count(m_song.begin(), m_song.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n'));
        cursor.setPosition(document()->findBlockByNumber(line).position());
    }
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace fw
