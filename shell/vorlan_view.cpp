/*
 * Edits the text of one song and keeps what is derived from it in step: chords used, key, player,
 * chord diagram and number display. An edit or a text command leads to UpdateSongAnalysis, which
 * scans the text into m_analysis and then hands the results to the tool windows and the player.
 * Chord selections come back from m_playerSong through callbacks, some on the player's timer
 * thread, and reach the editor on the GUI thread. The player shares m_analysis, so the scan writes
 * it under the player's lock. OnDestroy has to cut these ties before the view goes.
 */
#include "vorlan_view.h"

#include "chord_numbers_view.h"
#include "diagram/capo_advice.h"
#include "diagram/capo_advisor_dlg.h"
#include "diagram/chord_selection.h"
#include "engine/chord_numbers.h"
#include "engine/chordpro_convert.h"
#include "engine/key.h"
#include "engine/lone_a.h"
#include "engine/text_format.h"
#include "engine/transposition.h"
#include "platform/window/frames.h"
#include "platform/window/message_box.h"
#include "platform/window/shell_open.h"
#include "resources/product.h"
#include "resources/resource_ids.h"
#include "song_view_settings.h"
#include "songbook_export.h"
#include "vorlan_app.h"
#include "vorlan_doc.h"

#include <QScrollBar>
#include <QThread>

namespace fw {
namespace {

// Dereferences the application pointer unchecked, so it is for code that runs while the
// application exists. OnDestroy and PauseIfPlaying can run later than that and test
// CVorlanApp::Get() instead.
CVorlanApp& App()
{
    return *CVorlanApp::Get();
}

} // namespace

// m_playerSong is bound to this view's analysis and to the application's one current chord,
// playback and lock. Handlers that capture this act on this song; the others reach components that
// exist once, so they do the same from whichever song window they are called.
CVorlanView::CVorlanView()
    : m_playerSong(
          m_analysis, App().CurrentChord(), App().CurrentPlayback(), App().Player().Lock(),
          [this](int index, bool select) { OnChordSelected(index, select); },
          [this](int index) { OnChordShownAgain(index); })
{
    using namespace res;
    OnCommand(ID_TRANSPOSE_SONG, [this] { OnTransposeSong(); });
    OnCommand(ID_MASK_LONE_AS, [this] { OnMaskLoneAs(); });
    OnCommand(ID_REPLACE_LOWER_CASE, [this] { OnReplaceLowerCaseChords(); });
    OnCommand(ID_EXPORT_PDF, [this] { ExportSongPdf(*this); });
    OnCommand(ID_CONVERT_TO_CHORDPRO, [this] { OnConvertSong(true); });
    OnCommand(ID_CONVERT_TO_CHORDS_OVER_LYRICS, [this] { OnConvertSong(false); });

    OnCommand(ID_TRANSPOSITION_KEY, [] { App().KeyDlg().ToggleVisible(); });
    OnUpdateCommand(ID_TRANSPOSITION_KEY,
                    [](platform::CmdUI& ui) { ui.SetCheck(App().KeyDlg().isVisible()); });
    // Two command ids drive one window, so both get the same toggle and the same check mark.
    for (int id : {ID_CHORDS_USED, ID_SHOW_CHORDS_USED}) {
        OnCommand(id, [] { App().ChordsUsedDlg().ToggleVisible(); });
        OnUpdateCommand(id, [](platform::CmdUI& ui) { ui.SetCheck(App().ChordsUsedDlg().isVisible()); });
    }
    OnCommand(ID_CHORD_DIAGRAM, [] { App().ChordDiagramDlg().ToggleVisible(); });
    OnUpdateCommand(ID_CHORD_DIAGRAM,
                    [](platform::CmdUI& ui) { ui.SetCheck(App().ChordDiagramDlg().isVisible()); });
    for (int id : {ID_AUDIO_CONTROL_PANEL, ID_SET_AUDIO_RHYTHM}) {
        OnCommand(id, [] { App().AudioPanel().ToggleVisible(); });
        OnUpdateCommand(id, [](platform::CmdUI& ui) { ui.SetCheck(App().AudioPanel().isVisible()); });
    }
    OnCommand(ID_MIDI_DEVICES, [] { App().MidiDeviceDlg().ToggleVisible(); });
    OnUpdateCommand(ID_MIDI_DEVICES,
                    [](platform::CmdUI& ui) { ui.SetCheck(App().MidiDeviceDlg().isVisible()); });
    OnCommand(ID_SEARCH_INTERNET, [] { App().SearchDlg().ToggleVisible(); });
    OnUpdateCommand(ID_SEARCH_INTERNET,
                    [](platform::CmdUI& ui) { ui.SetCheck(App().SearchDlg().isVisible()); });
    OnCommand(ID_SEARCH_INTERNET_MENU, [] { App().SearchDlg().ToggleVisible(); });

    OnCommand(ID_FRW_HOME, [] { platform::ShellOpen(QString::fromUtf8(kHomePage)); });
    OnCommand(ID_PREVIOUS_CHORD, [this] { SelectPreviousChord(true); });
    OnCommand(ID_NEXT_CHORD, [this] { SelectNextChord(true); });

    OnCommand(ID_PLAY, [] { App().Player().Play(); });
    // Playing can start or stop without a call to this view, so the update of the Play command
    // also brings the editor's read-only state up to date.
    OnUpdateCommand(ID_PLAY, [this](platform::CmdUI& ui) {
        UpdateReadOnly();
        ui.SetCheck(App().Player().Started());
    });
    OnCommand(ID_PAUSE, [] { App().Player().Stop(); });
    OnUpdateCommand(ID_PAUSE, [](platform::CmdUI& ui) { ui.SetCheck(App().Player().Paused()); });
    OnCommand(ID_RESET, [] { App().Player().Reset(true); });

    OnCommand(ID_CHORD_NUMBERS, [this] { OnChordNumbers(); });
    OnUpdateCommand(ID_CHORD_NUMBERS, [this](platform::CmdUI& ui) { ui.SetCheck(m_numbersShown); });
    // The init captures copy the style into the handlers, which run long after the loop's pairs
    // are gone.
    for (const auto& [id, style] : {std::pair{ID_NASHVILLE_NUMBERS, NumberStyle::Nashville},
                                    std::pair{ID_ROMAN_NUMERALS, NumberStyle::Roman}}) {
        OnCommand(id, [this, style = style] {
            SetChordNumberStyle(style);
            RefreshChordNumbers();
        });
        OnUpdateCommand(id,
                        [style = style](platform::CmdUI& ui) { ui.SetCheck(ChordNumberStyle() == style); });
    }
    OnCommand(ID_WRITE_CHORD_NUMBERS, [this] { OnWriteChordNumbers(); });
    OnCommand(ID_CAPO_ADVISOR, [this] { OnCapoAdvisor(); });

    OnCommand(ID_FIND, [this] { OnEditFind(); });
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(false); });
    OnCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(true); });

    // The font getters dereference pointers that CreateFonts fills, so this call has to come
    // before them.
    App().CreateFonts();
    setFont(App().ScreenFont());
    SetPrinterFont(App().PrinterFont());
}

// OnDestroy may have run already; m_destroyed then turns this second call into a plain return.
CVorlanView::~CVorlanView()
{
    OnDestroy();
}

// Gives null when the document is missing or of another type, so callers test the result.
CVorlanDoc* CVorlanView::GetDocument() const
{
    return dynamic_cast<CVorlanDoc*>(platform::EditView::GetDocument());
}

// Takes the lock because the player can move the cursor on its timer thread.
int CVorlanView::ChordCursor() const
{
    std::lock_guard lock(App().Player().Lock());
    return m_analysis.chordCursor;
}

// The carriage returns are completed before the scan, since the scan stores byte offsets into the
// text and a later change would shift them.
void CVorlanView::OnInitialUpdate()
{
    CompleteLoneCarriageReturns();
    UpdateSongAnalysis(true, true);
}

// Deactivation is not passed on, so the song stays the active one while the user works elsewhere,
// until another view is activated or this one is forgotten.
void CVorlanView::OnActivateView(bool activate)
{
    if (activate)
        App().SetActiveSongView(this);
}

void CVorlanView::OnEditChange()
{
    if (m_destroyed)
        return;
    if (CVorlanDoc* doc = GetDocument())
        doc->SetModifiedFlag(true);
    // A further window on the same text leaves the tool windows to the active one.
    if (App().ActiveSongView() != nullptr && App().ActiveSongView() != this &&
        App().ActiveSongView()->document() == document())
        return;
    // Keep the text where the user sees it: the scan may not move the caret or the scroll. Both
    // are put back only when they moved, since setting the caret measures its line anew.
    setUpdatesEnabled(false);
    const QTextCursor cursor = textCursor();
    const int scroll = ScrollPosition();
    // With select false the first chord becomes the current one and the diagram is redrawn, but
    // the chord is not highlighted under the typing user.
    UpdateSongAnalysis(true, false);
    if (ScrollPosition() != scroll)
        SetScrollPosition(scroll);
    const QTextCursor now = textCursor();
    // The position alone is not enough: a selection from 3 to 8 and a bare caret at 8 share
    // position 8 and differ in the anchor, 3 against 8.
    if (now.position() != cursor.position() || now.anchor() != cursor.anchor())
        setTextCursor(cursor);
    setUpdatesEnabled(true);
}

void CVorlanView::OnDestroy()
{
    if (m_destroyed)
        return;
    // Set before anything else, so that chord hand-overs and scans arriving during the steps below
    // return early.
    m_destroyed = true;
    CVorlanApp* app = CVorlanApp::Get();
    if (app == nullptr)
        return;
    PauseIfPlaying();
    CRhythmPlayer& player = app->Player();
    // The player holds pointers into m_analysis, which goes with this view, so they are cleared
    // here.
    player.SetPatternMaps(nullptr, nullptr);
    // Without this song its tuning goes; the next song scanned brings its own.
    if (app->ActiveSongView() == this)
        app->ChordDiagramDlg().SetSongTuning("");
    {
        // The timer thread calls into m_playerSong with this lock held; taking it means no such
        // call is under way while the player lets go of the view.
        std::lock_guard lock(player.Lock());
        player.DetachView();
    }
    app->ForgetSongView(this);
}

// Scans the text and spreads the result. detectKey is false for callers that settle the key
// themselves or leave it alone; select says whether the first chord is also highlighted in the
// text. Nothing happens while the chords-used window does not exist or once the view is destroyed.
void CVorlanView::UpdateSongAnalysis(bool detectKey, bool select)
{
    CVorlanApp& app = App();
    if (!app.ChordsUsedDlg().HasWindow() || m_destroyed)
        return;
    CRhythmPlayer& player = app.Player();
    {
        std::lock_guard lock(player.Lock());
        fw::ScanSong(GetWindowText(), m_analysis);
    }
    app.ChordsUsedDlg().SetChordNames(m_analysis.chordsUsed);
    if (CVorlanDoc* doc = GetDocument())
        doc->SetCaption(QString::fromStdString(m_analysis.title));
    if (detectKey)
        app.KeyDlg().AfterDetection(SongKey(m_analysis));

    player.SetView(&m_playerSong, select);
    player.SetPatternMaps(&m_analysis.strumPatterns, &m_analysis.pickPatterns);
    // The player refuses values out of its range and keeps its last valid ones; the fields show
    // the song's, and the panel's next taking of them says what is wrong.
    app.AudioPanel().SetSongFields(m_analysis.tempo, m_analysis.chordLength);
    {
        std::lock_guard lock(player.Lock());
        app.CurrentChord().SetBaseFretText(m_analysis.capo);
    }
    // The song's own tuning, or the one the diagram window has chosen.
    app.ChordDiagramDlg().SetSongTuning(m_analysis.tuning);
    app.AudioPanel().ShowFields();
    // Comes before the first chord is selected: ShowChord marks the chord in the number display by
    // its new byte offsets, so that display must already hold the new text.
    RefreshChordNumbers();
    SelectFirstChord(select);
    player.Rewind(select);
}

void CVorlanView::SelectFirstChord(bool select)
{
    m_playerSong.SelectFirstChord(select);
}

void CVorlanView::SelectNextChord(bool select)
{
    m_playerSong.SelectNextChord(select);
}

void CVorlanView::SelectPreviousChord(bool select)
{
    m_playerSong.SelectPreviousChord(select);
}

// The lock stays held through OnChordSelected, which on the GUI thread leads to ChordBytes and
// takes it again, so it has to be a recursive one. The fw:: prefix picks the free function, which
// this member's name would otherwise hide.
void CVorlanView::SelectCurrentChord(bool select)
{
    CRhythmPlayer& player = App().Player();
    std::lock_guard lock(player.Lock());
    if (fw::SelectCurrentChord(m_analysis, App().CurrentChord(), App().CurrentPlayback()))
        OnChordSelected(m_analysis.chordCursor, select);
}

void CVorlanView::OnChordSelected(int index, bool select)
{
    // Called with the player lock held, on the GUI thread or on the player's timer thread.
    if (QThread::currentThread() == thread()) {
        ShowChord(index, select);
        return;
    }
    // A chord the player selected before it was reset, paused or given another song is not the
    // one it plays now: that hand-over is dropped, and the player shows its chord itself.
    const std::uint64_t generation = App().Player().Generation();
    // Queued, because widgets may be touched on the GUI thread only, and waiting for that thread
    // here would deadlock: the caller holds the lock ChordBytes needs. With this as context Qt
    // drops the call if the view is deleted first. A chord queued at generation 7 is ignored if
    // the player has reached 8 by then.
    QMetaObject::invokeMethod(
        this,
        [this, index, select, generation] {
            if (generation == App().Player().Generation())
                ShowChord(index, select);
        },
        Qt::QueuedConnection);
}

// Copies the offsets out under the lock so that the caller can use them without it. An index
// outside the list, such as -1 for no chord, gives false and leaves start and end untouched.
bool CVorlanView::ChordBytes(int index, std::size_t& start, std::size_t& end)
{
    std::lock_guard lock(App().Player().Lock());
    if (index < 0 || index >= static_cast<int>(m_analysis.chords.size()))
        return false;
    start = m_analysis.chords[static_cast<std::size_t>(index)].start;
    end = m_analysis.chords[static_cast<std::size_t>(index)].end;
    return true;
}

// Puts the highlight back on a chord that is already current. Calls from the timer thread are
// ignored, not queued.
void CVorlanView::OnChordShownAgain(int index)
{
    if (QThread::currentThread() != thread() || m_destroyed)
        return;
    std::size_t start = 0;
    std::size_t end = 0;
    if (!ChordBytes(index, start, end))
        return;
    std::size_t selectedStart = 0;
    std::size_t selectedEnd = 0;
    GetSel(selectedStart, selectedEnd);
    // If the chord is still selected, the selection and the scroll position are left alone.
    if (selectedStart != start || selectedEnd != end) {
        SetSel(start, end, true);
        ScrollCaret();
    }
    App().ChordDiagramDlg().Repaint();
}

void CVorlanView::ShowChord(int index, bool select)
{
    if (m_destroyed)
        return;
    std::size_t start = 0;
    std::size_t end = 0;
    // A queued index can be older than the last scan; if the song now has fewer chords, it is
    // refused here.
    if (!ChordBytes(index, start, end))
        return;
    if (select) {
        LineScroll(1);
        SetSel(start, end, true);
        ScrollCaret();
        if (m_numbersShown)
            m_numbers->ShowChord(start, end);
    }
    App().ChordDiagramDlg().Repaint();
}

// Replaces the whole text and scans it without key detection, so the key dialog is not told of a
// new key.
void CVorlanView::SetSongText(const std::string& text)
{
    SetWindowText(text);
    if (CVorlanDoc* doc = GetDocument())
        doc->SetModifiedFlag(true);
    UpdateSongAnalysis(false, true);
}

// Puts the text on a line of its own before the selection, then selects both. With 10 to 14
// selected, a line of 5 bytes and a CR LF break, the new selection runs from 10 to 14 + 5 + 2 =
// 21; with a bare line feed it ends at 20.
void CVorlanView::InsertLine(const std::string& text)
{
    std::size_t start = 0;
    std::size_t end = 0;
    GetSel(start, end);
    const std::string selected = GetWindowText().substr(start, end - start);
    int cursor;
    {
        // Remembered because the edit below leads to a new scan, which goes back to the first
        // chord.
        std::lock_guard lock(App().Player().Lock());
        cursor = m_analysis.chordCursor;
    }
    // The line and its break end as the song's own lines do.
    const bool lineFeeds = NewLineEnd() == platform::LineEnd::Lf;
    const std::string lineEnd = lineFeeds ? "\n" : "\r\n";
    std::string line;
    // In a song with bare line feeds a carriage return is dropped only directly before a line
    // feed: "a\r\nb" becomes "a\nb", while a lone one, or one at the very end, stays.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!lineFeeds || text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n')
            line += text[i];
    ReplaceSel(line + lineEnd + selected, true);
    SetSel(start, end + line.size() + lineEnd.size(), true);
    ScrollCaret();
    {
        // The new scan may have found fewer chords; an old cursor outside the list is not put
        // back.
        std::lock_guard lock(App().Player().Lock());
        if (cursor >= 0 && cursor < static_cast<int>(m_analysis.chords.size()))
            m_analysis.chordCursor = cursor;
    }
    SelectCurrentChord(true);
}

// Stop is what the Pause command calls too. Started stays true during a pause, which is why both
// states are tested.
void CVorlanView::PauseIfPlaying()
{
    CVorlanApp* app = CVorlanApp::Get();
    if (app == nullptr)
        return;
    CRhythmPlayer& player = app->Player();
    if (player.Started() && !player.Paused())
        player.Stop();
}

LineEnds CVorlanView::TranspositionLineEnds() const
{
    return NewLineEnd() == platform::LineEnd::Lf ? LineEnds::AsWritten : LineEnds::CrLf;
}

// Serves both commands. With lowerCase set, shift goes unused and columns are not kept. The scans
// run without key detection because the key dialog is told directly: it moves its key by the
// shift, or gets the key of the replaced text.
void CVorlanView::RunTransposition(int shift, bool lowerCase)
{
    CTransposeKeyDlg& keys = App().KeyDlg();
    const TransposeOptions options{!lowerCase && keys.KeepColumns(), TranspositionLineEnds()};
    const std::string text = lowerCase ? ReplaceLowerCaseChords(GetWindowText(), options.lineEnds)
                                       : TransposeText(GetWindowText(), shift, options);
    SetWindowText(text);
    if (CVorlanDoc* doc = GetDocument())
        doc->SetModifiedFlag(true);
    // The scan comes before SongKey, which reads m_analysis and would otherwise answer for the old
    // text.
    UpdateSongAnalysis(false, true);
    // Chords typed in lower case are new words to the key detection: moving the key on by a
    // shift of 0 would make the new key the current one.
    if (lowerCase)
        keys.AfterReplacement(SongKey(m_analysis));
    else
        keys.AfterTransposition(shift);
    UpdateSongAnalysis(false, true);
}

void CVorlanView::OnTransposeSong()
{
    PauseIfPlaying();
    CTransposeKeyDlg& keys = App().KeyDlg();
    if (keys.HasWindow())
        keys.ReadFields(); // a refused field keeps the previous value
    RunTransposition(keys.Semitones(), false);
}

void CVorlanView::OnReplaceLowerCaseChords()
{
    CTransposeKeyDlg& keys = App().KeyDlg();
    if (keys.HasWindow())
        keys.ReadFields();
    RunTransposition(0, true);
}

void CVorlanView::OnConvertSong(bool toChordPro)
{
    const std::string text = GetWindowText();
    const std::string converted = toChordPro ? ToChordPro(text) : ToChordsOverLyrics(text);
    // The song in a new window of its own, as a new song: this one stays as it is.
    App().OnFileNew();
    // If no new song window came up, the active view can still be this one; the test against this
    // keeps the conversion from overwriting the original.
    auto* view = dynamic_cast<CVorlanView*>(App().MainFrame()->ActiveView());
    if (view != nullptr && view != this)
        view->SetSongText(converted);
}

void CVorlanView::OnMaskLoneAs()
{
    // "@" takes the place of an A byte for byte, so the offsets found first stay right.
    for (const std::size_t a : LoneAOffsets(GetWindowText())) {
        SetSel(a, a + 1);
        ScrollCaret();
        if (platform::MessageBox(kInterpretAsChord, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
            platform::IDNO) {
            // ReplaceSel writes over whatever is selected, and the selection may have changed
            // while the question was open, so the A is selected again.
            SetSel(a, a + 1, true);
            ReplaceSel("@", true);
        }
        if (m_destroyed)
            return;
    }
    ClearSel();
    ScrollCaret();
}

void CVorlanView::OnCapoAdvisor()
{
    // The song fingered as the diagram fingers it: its stretch and tuning.
    CapoAdvice advice;
    int songCapo = 0;
    int stretchIndex = 0;
    std::string tuningName;
    {
        // Stretch, tuning, capo and advice are taken under one lock so that they belong together.
        // The dialog opens after the lock is released, so it does not hold up the player.
        std::lock_guard lock(App().Player().Lock());
        const CChordShape& chord = App().CurrentChord();
        stretchIndex = chord.StretchIndex();
        tuningName = chord.GetTuning().name;
        songCapo = chord.BaseFret();
        advice = AdviseCapo(m_analysis, stretchIndex, chord.GetTuning());
    }
    CCapoAdvisorDlg dialog(std::move(advice), songCapo, tuningName,
                           CChordShape::FretCountOfStretch(stretchIndex));
    if (dialog.DoModal() != platform::IDOK || m_destroyed)
        return;
    const std::string text = GetWindowText();
    const TextEdit edit = CapoEdit(text, m_analysis, dialog.ChosenCapo());
    // When the chosen capo is already written in the song, nothing is replaced and no empty Undo
    // step arises.
    if (edit.text == std::string_view(text).substr(edit.start, edit.end - edit.start))
        return;
    // The one edit Undo takes back; the song is scanned anew as after any edit.
    PauseIfPlaying();
    SetSel(edit.start, edit.end);
    ReplaceSel(edit.text, true);
    ScrollCaret();
}

void CVorlanView::OnFilePrint(bool direct)
{
    if (!platform::EditView::OnFilePrint(direct))
        return;
    const QString path = GetDocument() != nullptr ? GetDocument()->PathName() : QString();
    platform::MessageBox(FormatText(kPrintedFormat, {path.toStdString()}));
}

// Locks the editor while the song plays and opens it again during a pause. It is called at every
// update of the Play command, so the last state is remembered and setReadOnly runs on a change
// only.
void CVorlanView::UpdateReadOnly()
{
    CRhythmPlayer& player = App().Player();
    // Nobody edits a text that the numbers hide.
    const bool readOnly = (player.Started() && !player.Paused()) || m_numbersShown;
    if (readOnly != m_readOnlyShown) {
        m_readOnlyShown = readOnly;
        setReadOnly(readOnly);
    }
}

// The numbers lie over the editor as a child window, made the first time they are shown and owned
// by this view. m_numbersShown is switched first because RefreshChordNumbers does nothing while it
// is false.
void CVorlanView::OnChordNumbers()
{
    m_numbersShown = !m_numbersShown;
    if (m_numbersShown) {
        if (m_numbers == nullptr) {
            m_numbers = new CChordNumbersView(this);
            m_numbers->setFont(font());
            m_numbers->setTabStopDistance(tabStopDistance());
        }
        m_numbers->setGeometry(rect());
        // The text has to be in place before the scroll value is set, since a scroll bar limits
        // its value to the range the text gives it.
        RefreshChordNumbers();
        // The same lines in view: both editors scroll by lines.
        m_numbers->verticalScrollBar()->setValue(ScrollPosition());
        m_numbers->show();
        m_numbers->raise();
        m_numbers->setFocus();
    } else if (m_numbers != nullptr) {
        SetScrollPosition(m_numbers->verticalScrollBar()->value());
        m_numbers->hide();
        setFocus();
    }
    UpdateReadOnly();
}

// A hidden display is not kept up to date; OnChordNumbers fills it again when it is shown.
void CVorlanView::RefreshChordNumbers()
{
    if (!m_numbersShown || m_numbers == nullptr)
        return;
    const std::string& text = GetWindowText();
    m_numbers->ShowSong(text, SongKey(text, m_analysis.cellCounts), ChordNumberStyle());
}

// Replaces the whole text in one edit, so one Undo brings the chords back. The text is copied
// because the comparison and the selection length need it as it was, and an unchanged result makes
// no edit.
void CVorlanView::OnWriteChordNumbers()
{
    PauseIfPlaying();
    const std::string text = GetWindowText();
    const std::string numbers =
        WriteChordNumbers(text, SongKey(text, m_analysis.cellCounts), ChordNumberStyle());
    if (numbers == text)
        return;
    // Replacing everything and moving the caret to the start would scroll the song, so the
    // position is kept and set last.
    const int scroll = ScrollPosition();
    SetSel(0, text.size(), true);
    ReplaceSel(numbers, true);
    SetSel(0, 0, true);
    SetScrollPosition(scroll);
}

// No layout manages the number display, so it is resized by hand to go on covering the editor.
void CVorlanView::resizeEvent(QResizeEvent* e)
{
    platform::EditView::resizeEvent(e);
    if (m_numbers != nullptr)
        m_numbers->setGeometry(rect());
}

} // namespace fw
