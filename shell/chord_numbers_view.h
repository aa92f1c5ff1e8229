#pragma once

#include "engine/chord_numbers.h"

#include <QPlainTextEdit>
#include <cstddef>
#include <string>
#include <vector>

namespace fw {

// The song in numbers, shown over its song view (View > Chord Numbers): a read-only copy of the
// text with each chord of the chord lines and each inline chord written as its number in the
// song's key. The song itself is not changed. It leaves the keys of the accelerator table to the
// table, as the song view does.
class CChordNumbersView : public QPlainTextEdit
{
public:
    explicit CChordNumbersView(QWidget* parent);

    // Shows `song` (the song view's text, as the engine holds it) in numbers of `key` in `style`,
    // keeping the scroll position.
    void ShowSong(const std::string& song, int key, NumberStyle style);
    // The text shown, as the engine holds it.
    const std::string& Numbers() const { return m_numbers; }

    // Selects the number written for the chord at byte offsets [start, end) of the song, or puts
    // the caret at the start of its line when it was not rewritten; the view scrolls to it.
    void ShowChord(std::size_t start, std::size_t end);

protected:
    bool event(QEvent* e) override;

private:
    int PositionOfByte(std::size_t offset) const;

    std::string m_song;
    std::string m_numbers;
    std::vector<NumberedChord> m_placed;
};

} // namespace fw
