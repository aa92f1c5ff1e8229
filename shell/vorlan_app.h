#pragma once

#include "audio/audio_control_panel.h"
#include "audio/midi_device_dlg.h"
#include "audio/midi_out_device.h"
#include "audio/player_timer.h"
#include "audio/rhythm_player.h"
#include "chords_used_dlg.h"
#include "diagram/chord_diagram_dlg.h"
#include "diagram/chord_playback.h"
#include "diagram/chord_shape.h"
#include "platform/window/app_services.h"
#include "platform/window/win_app.h"
#include "search/search_internet_dlg.h"
#include "support/message_dlg.h"
#include "support/song_folder.h"
#include "transpose_key_dlg.h"
#include "update/logic/config_file.h"
#include "window_placement.h"

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <string>

namespace fw {

class CVorlanView;

// The application: starts the program, owns the components that exist once (the tool windows,
// the current chord, the player, the shared fonts) and offers the services through which the
// tool windows reach the song the user works on.
class CVorlanApp : public platform::WinApp, public platform::IAppServices
{
public:
    CVorlanApp();
    ~CVorlanApp() override;

    static CVorlanApp* Get();

    bool InitInstance() override;

    // A program started beside a running one keeps that one's log instead of emptying it.
    void SetKeepLog(bool keep) { m_keepLog = keep; }
    // Files a later start handed over: each opens in a song window (the start's own way of
    // opening them), then the main window comes to the front. Before the start has made the main
    // window they wait for it.
    void OnFilesHandedOver(const QStringList& files);

    // The services.
    void SetActiveSongView(CVorlanView* view);
    CVorlanView* ActiveSongView() const;
    // A view that goes: nothing refers to it afterwards.
    void ForgetSongView(CVorlanView* view);
    void TransposeActiveSong() override;
    void PauseActiveSongPlayback() override;
    void InsertIntoActiveSong(const std::string& text) override;
    void ReplaceActiveSongText(const std::string& text) override;
    void ShowConnectionState(const std::string& stateText) override;

    CMessageDlg& MessageDlg() { return m_messageDlg; }
    CChordsUsedDlg& ChordsUsedDlg() { return m_chordsUsedDlg; }
    CTransposeKeyDlg& KeyDlg() { return m_keyDlg; }
    CChordDiagramDlg& ChordDiagramDlg() { return m_chordDiagramDlg; }
    CChordShape& CurrentChord() { return m_currentChord; }
    ChordPlayback& CurrentPlayback() { return m_currentPlayback; }
    CRhythmPlayer& Player() { return m_player; }
    CAudioControlPanel& AudioPanel() { return m_audioPanel; }
    CMidiDeviceDlg& MidiDeviceDlg() { return m_midiDeviceDlg; }
    CSearchInternetDlg& SearchDlg() { return m_searchDlg; }
    // The layout of the windows, remembered at the end; made with the main window.
    CWindowPlacement* WindowPlacement() const { return m_placement.get(); }

    // The screen font ("Courier", 10 points) and the printer font ("FixedSys", 100 printer units
    // high, medium weight, fixed pitch) every song view uses; made by the first view.
    void CreateFonts();
    const QFont& ScreenFont() const { return *m_screenFont; }
    const QFont& PrinterFont() const { return *m_printerFont; }

    // "Version 3.01".
    const QString& VersionText() const { return m_versionText; }

    static constexpr const char* kStartedLogText = "Fretwise Started";
    static constexpr const char* kVersionSetting = "FRWVersion";
    static constexpr const char* kUpdateSourceSetting = fw::kUpdateSourceSetting;
    static constexpr const char* kUpdateDestinationSetting = fw::kUpdateDestinationSetting;
    static constexpr const char* kUpdateFailed = "Failed to update FRW";
    static constexpr const char* kSongFolder = kSongFolderName;
    // The values under CWindowPlacement::kWindowPlacementKey that remember the tool windows.
    static constexpr const char* kChordsUsedPlacement = "Chords Used";
    static constexpr const char* kChordDiagramPlacement = "Chord Diagram";
    static constexpr const char* kAudioPanelPlacement = "Audio Control Panel";
    static constexpr const char* kKeyDlgPlacement = "Transposition Key";
    static constexpr const char* kMidiDevicesPlacement = "MIDI Devices";
    static constexpr const char* kSearchPlacement = "Search Internet";
    static constexpr const char* kStatusPlacement = "Status Message";
    // Help > User Guide when neither an install nor the build folder has the guide.
    static constexpr const char* kNoUserGuide = "The user guide is not installed (it would be %s).";

    // The guide's page: share/doc/fretwise/user-guide.html beside the installed program, else the
    // build folder's docs/user-guide/user-guide.html; empty when neither is there.
    static std::filesystem::path UserGuideFile();

protected:
    void OnEndProgram() override;

private:
    void CompleteUpdate();
    void OnAppAbout();
    void OnHelpUserGuide();
    void SetToolWindowColors();

    CMessageDlg m_messageDlg;
    CChordsUsedDlg m_chordsUsedDlg;
    CTransposeKeyDlg m_keyDlg;
    CChordShape m_currentChord;
    ChordPlayback m_currentPlayback;
    QPointer<CVorlanView> m_activeView;
    std::unique_ptr<QFont> m_screenFont;
    std::unique_ptr<QFont> m_printerFont;
    // The MIDI output device, made with the application so that the player can sound through
    // it; it opens a port only at start-up.
    CMidiOutDevice m_midi;
    CPlayerTimer m_timer;
    CRhythmPlayer m_player;
    // After the player and the device: destroying the panel stops the timer and closes the device.
    CAudioControlPanel m_audioPanel{m_player, m_midi};
    // After the status message window, which it shows its progress in.
    CSearchInternetDlg m_searchDlg{m_messageDlg};
    CMidiDeviceDlg m_midiDeviceDlg{m_midi, m_player};
    // After the current chord and the player, whose lock it takes.
    CChordDiagramDlg m_chordDiagramDlg{m_currentChord, m_player.Lock()};
    QString m_versionText;
    std::unique_ptr<CWindowPlacement> m_placement;
    bool m_keepLog = false;
    bool m_started = false;
    QStringList m_handedOver;
};

} // namespace fw
