// Makes the screenshots of the program's windows: the splash window, the main window with a song,
// the key dialog, the Chords Used window, the chord diagram (also left-handed in another tuning),
// the Capo Advisor, the audio control panel, the MIDI device window, the search window (plain and
// for advanced users), the status message window, the songbook window, the song in chord numbers,
// the About box, the song converted to ChordPro and the Tools menu, as PNG files. The user guide
// shows them.
//
//     fw_screenshots SONG OUTPUT_FOLDER
//
// Runs offscreen with settings of its own in the output folder, so it never touches the user's.
#include "diagram/capo_advisor_dlg.h"
#include "engine/transposition.h"
#include "platform/window/frames.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "shell/about_dlg.h"
#include "shell/songbook_export.h"
#include "shell/vorlan_app.h"
#include "shell/vorlan_view.h"
#include "support/settings_store.h"
#include "update/splash_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// The song window's Tools menu.
QMenu* ToolsMenu(fw::platform::MdiFrame& frame)
{
    for (QAction* menu : frame.menuBar()->actions())
        if (menu->text() == QStringLiteral("T&ools"))
            return menu->menu();
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fw_screenshots SONG OUTPUT_FOLDER\n");
        return 2;
    }
    const QString song = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QDir out(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
    QDir().mkpath(out.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("FRETWISE_REGISTRY", out.filePath(QStringLiteral("settings/registry.ini")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", out.filePath(QStringLiteral("data")).toLocal8Bit());
    QDir::setCurrent(out.path());

    // The built-in synthesizer plays into a file: the machine may have no sound.
    fw::SetRegistryString(fw::kSynthKey, "Synth Audio Driver", "file");
    fw::SetRegistryString(fw::kSynthKey, "Synth Audio File",
                          out.filePath(QStringLiteral("synth.wav")).toStdString());

    // A search catalogue as a configuration server would deliver it.
    fw::SetRegistryString(fw::kProductKey, "SearchEngineCount", "2");
    fw::SetRegistryString(fw::kProductKey, "SearchEngineServer1", "songs.fretwise.example.org");
    fw::SetRegistryString(fw::kProductKey, "SearchEngineQueryFormat1", "/search?song=%s");
    fw::SetRegistryString(fw::kProductKey, "SearchEngineServer2", "tabs.fretwise.example.org");
    fw::SetRegistryString(fw::kProductKey, "SearchEngineQueryFormat2", "/find/%s.html");

    QApplication qt(argc, argv);
    fw::CVorlanApp app;
    app.SetArguments({song});
    if (!app.InitInstance())
        return 1;
    fw::platform::MdiFrame& frame = *app.MainFrame();
    frame.resize(900, 620);
    frame.ExecuteCommand(fw::res::ID_NEXT_CHORD);
    frame.ExecuteCommand(fw::res::ID_TRANSPOSITION_KEY);
    frame.ExecuteCommand(fw::res::ID_CHORDS_USED);
    app.MessageDlg().ShowMessage(QStringLiteral("Connecting to the search server..."));
    QCoreApplication::processEvents();
    frame.UpdateCommandUI();

    bool ok = true;
    auto save = [&](QWidget& w, const char* name) {
        ok = w.grab().save(out.filePath(QString::fromLatin1(name))) && ok;
    };
    save(frame, "main-window.png");
    save(app.KeyDlg(), "key-dialog.png");
    save(app.ChordsUsedDlg(), "chords-used.png");
    save(app.ChordDiagramDlg(), "chord-diagram.png");
    {
        // The diagram in another tuning, left-handed; then back as the guide's other pictures
        // show it.
        fw::CChordDiagramDlg& diagram = app.ChordDiagramDlg();
        auto* tuning = diagram.ItemAs<QComboBox>(fw::res::IDC_TUNING);
        auto* leftHanded = diagram.ItemAs<QCheckBox>(fw::res::IDC_LEFT_HANDED);
        tuning->setEditText(QStringLiteral("Open G"));
        diagram.OnTuningChosen();
        leftHanded->setChecked(true);
        QCoreApplication::processEvents();
        save(diagram, "chord-diagram-left-handed.png");
        tuning->setEditText(QStringLiteral("Standard"));
        diagram.OnTuningChosen();
        leftHanded->setChecked(false);
    }
    {
        // The advice for the song moved to E flat, where its chords are barres.
        const fw::SongAnalysis song =
            fw::ScanSong(fw::TransposeText(app.ActiveSongView()->GetWindowText(), 8));
        fw::CCapoAdvisorDlg advisor(fw::AdviseCapo(song, 1, fw::StandardTuning()), 0, "Standard", 4);
        advisor.Create();
        save(advisor, "capo-advisor.png");
    }
    save(app.AudioPanel(), "audio-control-panel.png");
    save(app.MidiDeviceDlg(), "midi-devices.png");
    save(app.MessageDlg(), "status-message.png");
    save(app.SearchDlg(), "search-internet.png");
    app.SearchDlg().ItemAs<QPushButton>(fw::res::IDC_ADVANCED_USER)->click();
    QCoreApplication::processEvents();
    save(app.SearchDlg(), "search-advanced.png");
    // The song in numbers of its key, over the song's own text.
    frame.ExecuteCommand(fw::res::ID_CHORD_NUMBERS);
    QCoreApplication::processEvents();
    frame.UpdateCommandUI();
    save(frame, "chord-numbers.png");
    {
        // The window that every start shows while it fetches the configuration; it is only
        // drawn here, so it fetches nothing. It is white, as at the start.
        fw::platform::WinApp::SetDialogColors(Qt::white, Qt::black);
        fw::CSplashDlg splash;
        splash.Create();
        save(splash, "splash-window.png");
    }
    {
        // The songbook window with the song in it.
        fw::CSongbookDlg songbook(&frame);
        songbook.AddSongs({song});
        songbook.show();
        QCoreApplication::processEvents();
        save(songbook, "songbook-window.png");
    }
    fw::CAboutDlg about(app.VersionText());
    about.Create();
    save(about, "about-box.png");
    // The song in ChordPro, in a window of its own (Tools > Convert to ChordPro).
    frame.ExecuteCommand(fw::res::ID_CONVERT_TO_CHORDPRO);
    QCoreApplication::processEvents();
    frame.UpdateCommandUI();
    save(frame, "chordpro.png");
    if (QMenu* tools = ToolsMenu(frame)) {
        tools->adjustSize();
        save(*tools, "tools-menu.png");
    }
    std::printf("screenshots in %s\n", qPrintable(out.path()));
    return ok ? 0 : 1;
}
