#pragma once

#include "audio/song_chords.h"
#include "engine/song_analysis.h"
#include "engine/transposition.h"
#include "platform/window/edit_view.h"

#include <string>

namespace fw {

class CChordNumbersView;
class CVorlanApp;
class CVorlanDoc;

// The song view: the editor of one song. It keeps the song's analysis current as the text
// changes, hands it to the tool windows and the player, moves the chord cursor through the
// song's chords and carries the Transpose, View and Tools commands.
class CVorlanView : public platform::EditView
{
public:
    CVorlanView();
    ~CVorlanView() override;

    CVorlanDoc* GetDocument() const;

    // Scans the text and hands the results on: Chords Used list, key detection into the key
    // dialog (detectKey), the player's song, pattern maps, tempo and bar length, the capo into
    // the current chord, the first chord (select: also in the editor), the player's rewind.
    // Does nothing while the Chords Used window does not exist.
    void UpdateSongAnalysis(bool detectKey, bool select);
    void SelectFirstChord(bool select);
    void SelectNextChord(bool select);
    void SelectPreviousChord(bool select);
    void SelectCurrentChord(bool select);
    // Replaces the whole text, marks the song modified and rescans it.
    void SetSongText(const std::string& text);
    // Inserts the text and a line break in front of the selection, as one edit Undo takes back.
    void InsertLine(const std::string& text);
    void PauseIfPlaying();

    // The commands of the Transpose and Tools menus.
    void OnTransposeSong();
    void OnReplaceLowerCaseChords();
    void OnMaskLoneAs();
    // Tools > Convert to ChordPro (toChordPro) and Tools > Convert to Chords over Lyrics: the
    // song converted, in a new song window.
    void OnConvertSong(bool toChordPro);
    void OnFilePrint(bool direct);
    // View > Chord Numbers: shows the song in numbers of its key over the text, or the text again.
    void OnChordNumbers();
    bool ChordNumbersShown() const { return m_numbersShown; }
    // The numbers shown, in the style the View menu chose.
    CChordNumbersView* NumbersView() const { return m_numbers; }
    void RefreshChordNumbers();
    // Transpose > Write Chord Numbers: the song's chords become numbers of its key, as one edit
    // that Undo takes back.
    void OnWriteChordNumbers();
    // The line ends a transposition of this song writes: its own line feeds when it was read
    // with line feeds only, CR LF otherwise.
    LineEnds TranspositionLineEnds() const;
    // Tools > Capo Advisor: the advice for the song, and the capo chosen written into it.
    void OnCapoAdvisor();

    const SongAnalysis& Analysis() const { return m_analysis; }
    int ChordCursor() const;

    void OnInitialUpdate() override;
    void OnActivateView(bool activate) override;
    void OnEditChange() override;
    void OnDestroy() override;

    // Message texts of the view.
    static constexpr const char* kInterpretAsChord = "Interpret as a chord?";
    static constexpr const char* kPrintedFormat = "Printed %s OK";

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // Shows the chord at `index` in the editor (select) and refreshes what shows the current
    // chord. Runs on the GUI thread; the player's tick hands it over from the timer thread.
    void ShowChord(int index, bool select);
    void OnChordSelected(int index, bool select);
    // The player's current chord highlighted once more, where the player's own highlight was
    // dropped as stale; nothing scrolls when it is highlighted already.
    void OnChordShownAgain(int index);
    // Where the chord at `index` lies in the text, read under the player's lock; false when the
    // song has no such chord (any more).
    bool ChordBytes(int index, std::size_t& start, std::size_t& end);
    void RunTransposition(int shift, bool lowerCase);
    void UpdateReadOnly();

    SongAnalysis m_analysis;
    CSongChords m_playerSong;
    CChordNumbersView* m_numbers = nullptr; // made the first time the numbers are shown
    bool m_numbersShown = false;
    bool m_readOnlyShown = false;
    bool m_destroyed = false;
};

} // namespace fw
