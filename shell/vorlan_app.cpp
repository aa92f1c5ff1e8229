#include "vorlan_app.h"

#include "about_dlg.h"
#include "child_frame.h"
#include "main_frame.h"
#include "platform/contrast_logic.h"
#include "platform/program_file.h"
#include "platform/window/doc_template.h"
#include "platform/window/fonts.h"
#include "platform/window/message_box.h"
#include "platform/window/shell_open.h"
#include "resources/product.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "resources/strings.h"
#include "songbook_export.h"
#include "support/log.h"
#include "support/settings_store.h"
#include "update/program_replacement.h"
#include "update/splash_dlg.h"
#include "vorlan_doc.h"
#include "vorlan_view.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPalette>
#include <QUrl>
#include <filesystem>
#include <system_error>

namespace fw {
namespace {

CVorlanApp*& TheApp()
{
    static CVorlanApp* app = nullptr;
    return app;
}

} // namespace

CVorlanApp::CVorlanApp() : m_player(m_currentChord, m_currentPlayback, m_timer, m_midi)
{
    m_midi.SetPlayer(&m_player);
    // The panel says when the beat runs without real-time priority.
    m_timer.SetPriorityListener([this](bool realTime) { m_audioPanel.ShowTimerPriority(realTime); });
    TheApp() = this;
    platform::SetAppServices(this);
    OnCommand(platform::ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(res::ID_EXPORT_SONGBOOK, [this] { ExportSongbook(MainFrame()); });
    OnCommand(res::ID_HELP_USER_GUIDE, [this] { OnHelpUserGuide(); });
}

CVorlanApp::~CVorlanApp()
{
    // The songs go while the player and the tool windows they use still exist.
    CloseAllDocuments();
    SetMainFrame(nullptr);
    m_player.Close();
    m_timer.SetPriorityListener({});
    platform::SetAppServices(nullptr);
    if (TheApp() == this)
        TheApp() = nullptr;
}

CVorlanApp* CVorlanApp::Get()
{
    return TheApp();
}

bool CVorlanApp::InitInstance()
{
    // The log first, so that everything after it can report.
    if (m_keepLog)
        ContinueLogFile(kProgramLogFile);
    else
        InitLogFile(kProgramLogFile);
    SetLogLevel(kLogHigh);
    AddLogEntry(kProgramLogFile, kLogLow, kStartedLogText, "");
    platform::SetMessageBoxCaption(res::LoadString(platform::AFX_IDS_APP_TITLE).toStdString());

    // The recent-file list of four entries.
    LoadStdProfileSettings(4, std::string(kProductKey) + "\\Recent File List");

    // An update downloaded by the previous run is put in place before anything else uses the
    // program's files.
    CompleteUpdate();

    // The running version, which the configuration's announced version is compared with.
    m_versionText = QStringLiteral("Version %1").arg(QString::fromUtf8(res::kVersionNumber));
    SetRegistryString(kProductKey, kVersionSetting, m_versionText.toStdString());

    // White dialogs for the splash window, then the program's own colours. The splash shows the
    // first picture.
    platform::Dialog::SetBitmapProvider([](int id) { return res::Bitmap(id); });
    platform::WinApp::SetDialogColors(Qt::white, Qt::black);
    {
        // The configuration check and any self-update run inside it.
        CSplashDlg splash;
        splash.DoModal();
    }
    SetToolWindowColors();

    // The song document type.
    AddDocTemplate(std::make_unique<platform::DocTemplate>(
        res::IDR_FRWTYPE, res::LoadString(res::IDR_FRWTYPE), [] { return std::make_unique<CVorlanDoc>(); },
        [] { return new CChildFrame; }, [] { return new CVorlanView; }));

    // The main window.
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame(res::MainFrameResources(), res::IDR_MAINFRAME))
        return false;
    SetMainFrame(std::move(frame));

    // The command line: a new song, or the file named.
    if (!ProcessShellCommand(Arguments()))
        return false;

    // The title.
    MainFrame()->SetTitle(
        QStringLiteral("%1 %2 (Off-Line)").arg(QString::fromUtf8(res::kProductName), m_versionText));

    // The song folder becomes the current folder when it is there, so that songs saved under a
    // bare name (a download) land there; without it the program stays where it is until the first
    // download makes it.
    std::error_code ec;
    FindSongFolder(std::filesystem::current_path(ec));
    // Downloads go into the song folder, which they make when it is not there yet.
    m_searchDlg.SetDownloadFolder(SongFolder());

    // The tool windows, created hidden. The MIDI output device exists since the application was
    // made, closed.
    m_chordsUsedDlg.Create();
    m_chordDiagramDlg.Create();
    m_keyDlg.Create();
    m_searchDlg.Create();
    m_messageDlg.Create();
    m_audioPanel.Create();
    m_midiDeviceDlg.Create();

    // The song named on the command line was shown before the tool windows existed: scan it now, so the
    // windows show its chords and key from the start.
    if (CVorlanView* view = ActiveSongView())
        view->UpdateSongAnalysis(true, true);

    // The main window where it was left, then the tool windows that were shown, each where it
    // was or at a place of its own beside the main window.
    m_placement =
        std::make_unique<CWindowPlacement>(*MainFrame(), std::vector<CWindowPlacement::ToolWindow>{
                                                             {&m_chordsUsedDlg, kChordsUsedPlacement},
                                                             {&m_chordDiagramDlg, kChordDiagramPlacement},
                                                             {&m_audioPanel, kAudioPanelPlacement},
                                                             {&m_keyDlg, kKeyDlgPlacement},
                                                             {&m_midiDeviceDlg, kMidiDevicesPlacement},
                                                             {&m_searchDlg, kSearchPlacement},
                                                             {&m_messageDlg, kStatusPlacement, false},
                                                         });
    if (m_placement->PlaceMainWindow())
        MainFrame()->showMaximized();
    else
        MainFrame()->show();
    // They come back without taking the focus, which stays with the song: a window manager would
    // otherwise give it to whichever of them it maps last.
    for (QWidget* window : m_placement->PlaceToolWindows()) {
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    MainFrame()->activateWindow();
    MainFrame()->UpdateCommandUI();

    // The remembered MIDI port, opened once the windows are up: the built-in synthesizer's sound
    // font takes as long to load as the rest of the start. The first sound waits for it.
    m_midiDeviceDlg.OpenSelectedDeviceInBackground();
    m_started = true;
    if (!m_handedOver.isEmpty()) {
        QStringList files;
        files.swap(m_handedOver);
        OnFilesHandedOver(files);
    }
    return true;
}

void CVorlanApp::OnFilesHandedOver(const QStringList& files)
{
    if (!m_started || MainFrame() == nullptr) {
        m_handedOver += files;
        return;
    }
    for (const QString& file : files)
        if (!file.isEmpty())
            OpenDocumentFile(file);
    platform::MdiFrame* frame = MainFrame();
    if (frame->isMinimized())
        frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
    frame->show();
    frame->raise();
    frame->activateWindow();
    frame->UpdateCommandUI();
}

void CVorlanApp::SetToolWindowColors()
{
    // The program's own light beige with black text on a light desktop; on a dark one the
    // desktop's own colours, so that the tool windows are as dark as the rest and their text, on
    // the desktop's palette, stays readable.
    const QPalette desktop = QGuiApplication::palette();
    const QColor window = desktop.color(QPalette::Active, QPalette::Window);
    if (platform::IsDarkBackground({window.red(), window.green(), window.blue()}))
        platform::WinApp::SetDialogColors(window, desktop.color(QPalette::Active, QPalette::WindowText));
    else
        platform::WinApp::SetDialogColors(QColor(244, 244, 222), Qt::black);
}

void CVorlanApp::OnEndProgram()
{
    if (m_placement)
        m_placement->Save();
}

void CVorlanApp::CompleteUpdate()
{
    // The hand-over is tried once, and only with the bytes that were checked; a failed one leaves
    // the old program as it was.
    const HandOverResult handOver = CompleteHandOver();
    if (handOver.tried && !handOver.replaced) {
        AddLogEntry(kProgramLogFile, kLogLow, kUpdateFailed, handOver.reason);
        platform::MessageBox(kUpdateFailed);
    }
}

void CVorlanApp::OnAppAbout()
{
    CAboutDlg about(m_versionText);
    about.DoModal();
}

std::filesystem::path CVorlanApp::UserGuideFile()
{
    // The folder above the program's: the install prefix, or the build folder.
    const std::filesystem::path top = platform::ProgramFile().parent_path().parent_path();
    for (const std::filesystem::path& guide : {top / "share" / "doc" / "fretwise" / "user-guide.html",
                                               top / "docs" / "user-guide" / "user-guide.html"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(guide, ec))
            return guide;
    }
    return {};
}

void CVorlanApp::OnHelpUserGuide()
{
    const std::filesystem::path guide = UserGuideFile();
    if (guide.empty()) {
        const std::filesystem::path installed = (platform::ProgramFile().parent_path().parent_path() /
                                                 "share" / "doc" / "fretwise" / "user-guide.html")
                                                    .lexically_normal();
        platform::MessageBox(QString::fromUtf8(kNoUserGuide)
                                 .replace(QStringLiteral("%s"), QString::fromStdString(installed.string()))
                                 .toStdString());
        return;
    }
    platform::ShellOpen(QUrl::fromLocalFile(QString::fromStdString(guide.string())).toString());
}

void CVorlanApp::CreateFonts()
{
    if (!m_screenFont)
        m_screenFont = std::make_unique<QFont>(platform::LookAlikeFont(QStringLiteral("Courier"), 10));
    if (!m_printerFont) {
        // 100 units of a 600 dpi printer: 12 points.
        m_printerFont = std::make_unique<QFont>(
            platform::LookAlikeFont(QStringLiteral("FixedSys"), 12, QFont::Medium, true));
    }
}

void CVorlanApp::SetActiveSongView(CVorlanView* view)
{
    if (view == nullptr || view == m_activeView)
        return;
    m_activeView = view;
    view->UpdateSongAnalysis(true, true);
}

CVorlanView* CVorlanApp::ActiveSongView() const
{
    return m_activeView;
}

void CVorlanApp::ForgetSongView(CVorlanView* view)
{
    if (m_activeView == view)
        m_activeView = nullptr;
}

void CVorlanApp::TransposeActiveSong()
{
    if (CVorlanView* view = ActiveSongView())
        view->OnTransposeSong();
}

void CVorlanApp::PauseActiveSongPlayback()
{
    if (CVorlanView* view = ActiveSongView())
        view->PauseIfPlaying();
}

void CVorlanApp::InsertIntoActiveSong(const std::string& text)
{
    if (CVorlanView* view = ActiveSongView())
        view->InsertLine(text);
}

void CVorlanApp::ReplaceActiveSongText(const std::string& text)
{
    if (CVorlanView* view = ActiveSongView())
        view->SetSongText(text);
}

void CVorlanApp::ShowConnectionState(const std::string& stateText)
{
    if (MainFrame() != nullptr)
        MainFrame()->SetTitle(
            QStringLiteral("%1 %2 (%3)")
                .arg(QString::fromUtf8(res::kProductName), m_versionText, QString::fromStdString(stateText)));
}

} // namespace fw
