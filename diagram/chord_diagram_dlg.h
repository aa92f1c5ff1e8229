#pragma once

#include "engine/tuning.h"
#include "platform/window/dialog.h"

#include <QIcon>
#include <mutex>
#include <optional>
#include <string_view>

namespace fw {

class CChordShape;

// The chord diagram window: the fingering of the current chord as a grid of strings and frets,
// with combos for the chord variation and the finger stretch, a tuning combo and a left-handed
// switch. Modeless and topmost, created hidden; Enter hides it. The variation and stretch live in
// the shape, not in the window; the window remembers the tuning and the hand in the settings.
//
// Every change of the shape and every read of it for painting happens under the player lock, so a
// running player sounds the shape the window shows.
class CChordDiagramDlg : public platform::Dialog
{
public:
    CChordDiagramDlg(CChordShape& shape, std::recursive_mutex& playerLock);

    // Paints the whole window now, as after a chord was selected; nothing while it is hidden.
    void Repaint();

    // The combos' selection changes: the index goes into the shape, which is recomputed, and the
    // window is repainted at once.
    void OnSelChangeVariation();
    void OnSelChangeStretch();
    // A tuning chosen from the list or typed into the tuning combo: a text that names no tuning
    // is refused with kTuningRefused and the combo shows the tuning in use again. A tuning taken
    // is remembered, goes into the shape (unless the song sets its own), which is recomputed, and
    // the window is repainted. False when refused.
    bool OnTuningChosen();
    // The left-handed switch: remembered, and the diagram is drawn mirrored or not.
    void OnLeftHanded();

    // The song's Tuning line (SongAnalysis::tuning) each time the song is scanned: a song that
    // names a tuning is played and drawn in it, and the combo shows it, disabled; otherwise the
    // tuning chosen here is used. Does not recompute; the song view selects a chord next.
    void SetSongTuning(std::string_view songTuning);

    // The tuning chosen in the window, whatever the song sets.
    const Tuning& ChosenTuning() const { return m_chosenTuning; }
    bool LeftHanded() const { return m_leftHanded; }

    static constexpr int kInitialVariation = 3; // "4th"
    static constexpr int kInitialStretch = 1;   // "4 Frets"

    // The settings under the product key that remember the window's choices: the tuning as it
    // was chosen or typed, and "1" for a left-handed diagram.
    static constexpr const char* kTuningSetting = "Chord Diagram Tuning";
    static constexpr const char* kLeftHandedSetting = "Chord Diagram Left Handed";
    // The tip of the tuning combo while the song chooses the tuning.
    static constexpr const char* kSongTuningTip = "The song's Tuning line sets the tuning.";

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void paintEvent(QPaintEvent* event) override;
    // Enter in the tuning combo: a tuning typed in is the field the window checks; one that is
    // refused keeps the window up.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeRoomForDrawing();
    // The tuning the shape is to use, set under the lock.
    void UseTuning(const Tuning& tuning);
    void ShowTuning();

    CChordShape& m_shape;
    std::recursive_mutex& m_playerLock;
    // The discs the diagram marks strings with: the program's icons 146 and 145.
    QIcon m_topIcon;
    QIcon m_frettedIcon;
    Tuning m_chosenTuning = StandardTuning();
    // The song's own tuning, when its Tuning line names one.
    std::optional<Tuning> m_songTuning;
    bool m_leftHanded = false;
    bool m_choosingTuning = false;
};

} // namespace fw
