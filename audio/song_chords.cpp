/*
 * Selections pass a free function to Select, which lets it move the song's cursor and then reports
 * the cursor, both under one hold of the player's lock.
 */
#include "song_chords.h"

#include "diagram/chord_selection.h"

namespace fw {

CSongChords::CSongChords(SongAnalysis& song, CChordShape& currentChord, ChordPlayback& playback,
                         std::recursive_mutex& playerLock, SelectedCallback onSelected,
                         ShownAgainCallback onShownAgain)
    : m_song(song), m_chord(currentChord), m_playback(playback), m_lock(playerLock),
      m_onSelected(std::move(onSelected)), m_onShownAgain(std::move(onShownAgain))
{}

template <typename Move> void CSongChords::Select(Move move, bool select)
{
    std::lock_guard lock(m_lock);
    // A move that returns false is not reported; otherwise the callback gets the cursor as the
    // move left it.
    if (move(m_song, m_chord, m_playback) && m_onSelected)
        m_onSelected(m_song.chordCursor, select);
}

void CSongChords::SelectFirstChord(bool select)
{
    // Without fw:: the name would mean this member, which hides the free function.
    Select(fw::SelectFirstChord, select);
}

void CSongChords::SelectNextChord(bool select)
{
    Select(fw::SelectNextChord, select);
}

void CSongChords::SelectPreviousChord(bool select)
{
    Select(fw::SelectPreviousChord, select);
}

void CSongChords::ShowCurrentChord()
{
    std::lock_guard lock(m_lock);
    const int cursor = m_song.chordCursor;
    if (cursor >= 0 && cursor < static_cast<int>(m_song.chords.size()) && m_onShownAgain)
        m_onShownAgain(cursor);
}

} // namespace fw
