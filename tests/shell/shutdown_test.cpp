#include "param_names.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <array>
#include <functional>
#include <map>
#include <optional>

namespace fw::test {
namespace {

using namespace fw::res;

// The tool windows, in the order the start-up creates them.
struct ToolWindow
{
    const char* name;
    platform::Dialog& (*of)(CVorlanApp& app);
};
const std::array<ToolWindow, 7> kToolWindows{{
    {"Chords Used", [](CVorlanApp& a) -> platform::Dialog& { return a.ChordsUsedDlg(); }},
    {"chord diagram", [](CVorlanApp& a) -> platform::Dialog& { return a.ChordDiagramDlg(); }},
    {"key", [](CVorlanApp& a) -> platform::Dialog& { return a.KeyDlg(); }},
    {"search", [](CVorlanApp& a) -> platform::Dialog& { return a.SearchDlg(); }},
    {"status", [](CVorlanApp& a) -> platform::Dialog& { return a.MessageDlg(); }},
    {"audio panel", [](CVorlanApp& a) -> platform::Dialog& { return a.AudioPanel(); }},
    {"MIDI devices", [](CVorlanApp& a) -> platform::Dialog& { return a.MidiDeviceDlg(); }},
}};
constexpr unsigned kCombinations = 1u << kToolWindows.size();

std::string Names(unsigned combination)
{
    std::string names;
    for (std::size_t i = 0; i < kToolWindows.size(); ++i)
        if (combination & (1u << i))
            names += std::string(names.empty() ? "" : ", ") + kToolWindows[i].name;
    return names.empty() ? "no tool window" : names;
}

constexpr const char* kSong = "G D Em C\r\nAmazing grace\r\n";
// What Run gives when the test had to end a program that did not end by itself.
constexpr int kStillRunning = 99;

// The real program as main() runs it: start-up, then its event loop.
class ShutdownTest : public ShellTest
{
protected:
    // Runs the program on `song`; `work` runs once the main window is up, inside the event loop.
    // Run's result, or kStillRunning when the loop was still going long after `work` began.
    int RunProgram(const std::filesystem::path& song, const std::function<void()>& work)
    {
        std::filesystem::current_path(Env().Root());
        UseFileSynthesizer();
        app = std::make_unique<CVorlanApp>();
        std::function<void()> whenUp;
        whenUp = [&] {
            if (app->MainFrame() == nullptr || !app->MainFrame()->isVisible()) {
                QTimer::singleShot(1, whenUp);
                return;
            }
            m_watchdog.start();
            work();
        };
        QTimer::singleShot(0, whenUp);
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(10'000);
        QObject::connect(&m_watchdog, &QTimer::timeout, &m_watchdog,
                         [] { QCoreApplication::exit(kStillRunning); });
        const int code = app->Run({QString::fromStdString(song.string())});
        m_watchdog.stop();
        m_watchdog.disconnect();
        return code;
    }

    // Shows the tool windows of the combination, the last of them focused.
    void ShowToolWindows(unsigned combination)
    {
        platform::Dialog* last = nullptr;
        for (std::size_t i = 0; i < kToolWindows.size(); ++i) {
            platform::Dialog& window = kToolWindows[i].of(*app);
            window.setVisible(combination & (1u << i));
            if (window.isVisible())
                last = &window;
        }
        if (last != nullptr) {
            last->raise();
            last->activateWindow();
        }
        QCoreApplication::processEvents();
    }

    // Changes the song as the key window's Transpose button does.
    void TransposeFromTheKeyWindow()
    {
        app->KeyDlg().findChild<QPushButton*>(QStringLiteral("control%1").arg(IDC_TRANSPOSE))->click();
    }

    std::vector<QWidget*> VisibleWindows()
    {
        std::vector<QWidget*> visible;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                visible.push_back(window);
        return visible;
    }

private:
    QTimer m_watchdog;
};

enum class SongAtExit
{
    Unchanged,
    ChangedAndSaved,
    ChangedAndNotSaved,
};

std::string Describe(SongAtExit song)
{
    switch (song) {
    case SongAtExit::Unchanged:
        return "unchanged";
    case SongAtExit::ChangedAndSaved:
        return "changed, Yes to saving";
    case SongAtExit::ChangedAndNotSaved:
        return "changed, No to saving";
    }
    return {};
}

class ExitTest : public ShutdownTest, public testing::WithParamInterface<SongAtExit>
{};

// Exit ends the program whichever tool windows are shown or focused: with the song unchanged, and
// with it changed and the question to save it answered Yes or No. Nothing stays on the screen.
TEST_P(ExitTest, EndsTheProgramWhateverToolWindowsAreShown)
{
    const SongAtExit song = GetParam();
    for (unsigned combination = 0; combination < kCombinations; ++combination) {
        const std::filesystem::path file = WriteSong("grace.crd", kSong);
        asked.clear();
        std::vector<QWidget*> leftOnScreen;
        const int code = RunProgram(file, [&] {
            ShowToolWindows(combination);
            if (song != SongAtExit::Unchanged)
                TransposeFromTheKeyWindow();
            answers = {song == SongAtExit::ChangedAndSaved ? platform::IDYES : platform::IDNO};
            Frame().ExecuteCommand(platform::ID_APP_EXIT);
            leftOnScreen = VisibleWindows();
        });
        ASSERT_EQ(code, 0) << Names(combination);
        EXPECT_TRUE(leftOnScreen.empty()) << Names(combination);
        EXPECT_EQ(asked.size(), song == SongAtExit::Unchanged ? 0u : 1u) << Names(combination);
        EXPECT_EQ(ReadFileBytes(file) == kSong, song != SongAtExit::ChangedAndSaved) << Names(combination);
        app.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, ExitTest,
                         testing::Values(SongAtExit::Unchanged, SongAtExit::ChangedAndSaved,
                                         SongAtExit::ChangedAndNotSaved),
                         ParamNames<SongAtExit>(Describe));

// Cancel keeps the program, the song and every tool window as they were.
TEST_F(ShutdownTest, CancellingTheSaveQuestionKeepsEverythingOpen)
{
    const std::filesystem::path file = WriteSong("grace.crd", kSong);
    const int code = RunProgram(file, [&] {
        TransposeFromTheKeyWindow();
        for (unsigned combination = 0; combination < kCombinations; ++combination) {
            ShowToolWindows(combination);
            answers = {platform::IDCANCEL};
            Frame().ExecuteCommand(platform::ID_APP_EXIT);
            QCoreApplication::processEvents();
            EXPECT_FALSE(app->Ending()) << Names(combination);
            EXPECT_TRUE(Frame().isVisible()) << Names(combination);
            ASSERT_NE(Doc(), nullptr) << Names(combination);
            EXPECT_TRUE(Doc()->IsModified()) << Names(combination);
            for (std::size_t i = 0; i < kToolWindows.size(); ++i)
                EXPECT_EQ(kToolWindows[i].of(*app).isVisible(), bool(combination & (1u << i)))
                    << Names(combination) << ": " << kToolWindows[i].name;
        }
        answers = {platform::IDNO};
        Frame().ExecuteCommand(platform::ID_APP_EXIT);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFileBytes(file), kSong);
}

// A window manager or the session may close the main window while a modal box runs its own loop:
// the box goes and the program ends all the same.
TEST_F(ShutdownTest, ClosingTheMainWindowUnderAModalBoxEndsTheProgram)
{
    std::optional<bool> boxWasUp;
    const int code = RunProgram(WriteSong("grace.crd", kSong), [&] {
        ShowToolWindows(kCombinations - 1);
        QTimer::singleShot(0, [&] {
            boxWasUp = QApplication::activeModalWidget() != nullptr;
            Frame().close();
        });
        Frame().ExecuteCommand(platform::ID_APP_ABOUT);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(boxWasUp, std::optional<bool>(true));
    EXPECT_TRUE(VisibleWindows().empty());
}

// The layout of one run is the next run's: the main window's place and size, each tool window's
// place and whether it was shown (never the status window's being shown, which follows its work).
// A remembered place that no screen shows any more gives way to the default place.
TEST_F(ShutdownTest, TheNextStartFindsEveryWindowWhereItWas)
{
    Start();
    EXPECT_FALSE(app->ChordsUsedDlg().isVisible());
    Frame().setGeometry(20, 40, 640, 480);
    app->ChordsUsedDlg().show();
    app->ChordsUsedDlg().setGeometry(QRect(QPoint(700, 10), app->ChordsUsedDlg().size()));
    app->AudioPanel().show();
    app->MessageDlg().ShowMessage(QStringLiteral("Connecting..."));
    app->KeyDlg().setGeometry(QRect(QPoint(5, 500), app->KeyDlg().size()));
    std::map<std::string, QRect> before;
    for (const ToolWindow& tool : kToolWindows)
        before[tool.name] = tool.of(*app).geometry();
    Frame().close();
    app.reset();

    std::string text;
    EXPECT_TRUE(GetRegistryString(CWindowPlacement::kWindowPlacementKey, "Main Window", text));
    EXPECT_EQ(text, "20,40,640,480,0");
    EXPECT_TRUE(GetRegistryString(CWindowPlacement::kWindowPlacementKey, "Chords Used", text));
    EXPECT_EQ(text, "700,10,1");
    EXPECT_TRUE(GetRegistryString(CWindowPlacement::kWindowPlacementKey, "Transposition Key", text));
    EXPECT_EQ(text, "5,500,0");

    Start();
    EXPECT_EQ(Frame().geometry(), QRect(20, 40, 640, 480));
    for (const ToolWindow& tool : kToolWindows) {
        EXPECT_EQ(tool.of(*app).geometry(), before[tool.name]) << tool.name;
        const std::string name = tool.name;
        EXPECT_EQ(tool.of(*app).isVisible(), name == "Chords Used" || name == "audio panel") << tool.name;
    }
    Frame().close();
    app.reset();

    // Off every screen: the default place beside the main window, and still shown.
    for (const char* name :
         {CVorlanApp::kChordDiagramPlacement, CVorlanApp::kAudioPanelPlacement, CVorlanApp::kKeyDlgPlacement,
          CVorlanApp::kMidiDevicesPlacement, CVorlanApp::kSearchPlacement, CVorlanApp::kStatusPlacement})
        DeleteRegistryValue(CWindowPlacement::kWindowPlacementKey, name);
    SetRegistryString(CWindowPlacement::kWindowPlacementKey, CVorlanApp::kChordsUsedPlacement,
                      "-5000,-5000,1");
    SetRegistryString(CWindowPlacement::kWindowPlacementKey, "Main Window", "9000,9000,640,480,1");
    Start();
    EXPECT_FALSE(Frame().isMaximized());
    const std::vector<LayoutRect> defaults = app->WindowPlacement()->DefaultToolWindowFrames();
    const QRect chords = app->ChordsUsedDlg().geometry();
    EXPECT_EQ(chords.topLeft(), QPoint(defaults[0].x + CWindowPlacement::kAssumedFrame.left,
                                       defaults[0].y + CWindowPlacement::kAssumedFrame.top));
    EXPECT_TRUE(app->ChordsUsedDlg().isVisible());
    EXPECT_TRUE(Frame().screen()->availableGeometry().contains(chords));
}

// A quit asked for during the start-up (a self-update has started the new program) ends the
// program once the start-up is over, though tool windows come back shown.
TEST_F(ShutdownTest, AQuitPostedDuringTheStartUpEndsTheProgramAfterIt)
{
    std::filesystem::current_path(Env().Root());
    UseFileSynthesizer();
    SetRegistryString(CWindowPlacement::kWindowPlacementKey, CVorlanApp::kChordsUsedPlacement, "10,10,1");
    app = std::make_unique<CVorlanApp>();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [] { QCoreApplication::exit(kStillRunning); });
    watchdog.start(10'000);
    app->PostQuit();
    EXPECT_EQ(app->Run({}), 0);
    EXPECT_TRUE(VisibleWindows().empty());
}

} // namespace
} // namespace fw::test
