#pragma once

#include "audio/player_interfaces.h"

#include <functional>
#include <mutex>

namespace fw {

class CChordShape;
struct ChordPlayback;
struct SongAnalysis;

// A song's analysis as the player's song: each selection moves the chord cursor and makes the
// chord current under the player lock, then reports the chord (its index and whether to
// highlight it) to onSelected, still under the lock: onSelected must not wait for another thread.
// ShowCurrentChord reports the current chord to onShownAgain in the same way.
class CSongChords : public IPlayerSong
{
public:
    using SelectedCallback = std::function<void(int chordIndex, bool select)>;
    using ShownAgainCallback = std::function<void(int chordIndex)>;

    CSongChords(SongAnalysis& song, CChordShape& currentChord, ChordPlayback& playback,
                std::recursive_mutex& playerLock, SelectedCallback onSelected = {},
                ShownAgainCallback onShownAgain = {});

    void SelectFirstChord(bool select) override;
    void SelectNextChord(bool select) override;
    void SelectPreviousChord(bool select) override;
    void ShowCurrentChord() override;

private:
    template <typename Move> void Select(Move move, bool select);

    SongAnalysis& m_song;
    CChordShape& m_chord;
    ChordPlayback& m_playback;
    std::recursive_mutex& m_lock;
    SelectedCallback m_onSelected;
    ShownAgainCallback m_onShownAgain;
};

} // namespace fw
