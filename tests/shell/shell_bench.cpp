// Speed of the song view: the time from a key press in the editor to the end of the rescan and
// hand-over (Chords Used list, key dialog, player), for songbooks of 10 KB, 100 KB and 1 MB, typed
// into a line in the middle and into the widest line; the start-up to a shown main window with one
// song open (to the main window mapped, and as a ratio of a start with the sound font to one whose
// font is missing), and the part of it that the splash window takes when no configuration server
// is set.
// A real view, offscreen. The songbooks are the real chord sheets of the corpus one after another,
// different songs rather than one verse repeated (a repeated text trains the branch predictor).
#include "bench/song_files.h"
#include "platform/qt_application.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "platform/window/frames.h"
#include "platform/window/message_box.h"
#include "platform/window/standard_ids.h"
#include "shell/vorlan_app.h"
#include "shell/vorlan_view.h"
#include "support/settings_store.h"
#include "update/splash_dlg.h"

#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The corpus's songs (no licences or lists), sorted by name, one after another until the book
// has `bytes` bytes.
std::string SongOfSize(std::size_t bytes)
{
    return fw::bench::SongsOfSize(FW_CORPUS_DIR, bytes, "\r\n");
}

// The one application of the benchmark: offscreen, or on the platform QT_QPA_PLATFORM names
// (xcb under xvfb-run, for the start-up to a window the X server has mapped).
QApplication& Application()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return fw::test::QtApplication();
    static int argc = 1;
    static char name[] = "fw_shell_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The program with settings and folders of its own and a song of `songBytes`; the built-in
// synthesizer plays into a file, with the system's sound font or with one that is missing.
struct Program
{
    fw::test::TestEnvironment env;
    std::unique_ptr<fw::CVorlanApp> app;
    std::filesystem::path oldFolder = std::filesystem::current_path();
    std::filesystem::path song = env.Root() / "song.crd";

    explicit Program(std::size_t songBytes, bool start = true, bool soundFont = true)
    {
        Application();
        fw::platform::SetMessageBoxAnswerer(
            [](const fw::platform::MessageBoxRequest&) { return fw::platform::IDNO; });
        std::filesystem::current_path(env.Root());
        fw::test::WriteFileBytes(song, SongOfSize(songBytes));
        fw::SetRegistryString(fw::kSynthKey, fw::CMidiOutDevice::kAudioDriverSetting, "file");
        fw::SetRegistryString(fw::kSynthKey, fw::CMidiOutDevice::kAudioFileSetting,
                              (env.Root() / "synth.wav").string());
        // A start after the first: the port was chosen before.
        fw::SetRegistryString(fw::kProductKey, fw::CMidiDeviceDlg::kDeviceSetting,
                              fw::platform::kBuiltInSynthName);
        fw::SetRegistryString(fw::kSynthKey, fw::CMidiOutDevice::kSoundFontSetting,
                              soundFont ? fw::platform::BuiltInSynthSettings{}.soundFont
                                        : (env.Root() / "missing.sf2").string());
        if (start)
            Start();
    }
    ~Program()
    {
        app.reset();
        std::filesystem::current_path(oldFolder);
    }
    void Start()
    {
        app = std::make_unique<fw::CVorlanApp>();
        app->SetArguments({QString::fromStdString(song.string())});
        if (!app->InitInstance())
            std::abort();
    }
    // Until the window system has mapped and exposed the main window (5 s at most).
    void WaitUntilMapped()
    {
        QWindow* window = app->MainFrame()->windowHandle();
        QTimer bound;
        bound.setSingleShot(true);
        bound.start(5000);
        while (window != nullptr && !window->isExposed() && bound.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    fw::CVorlanView* View() { return dynamic_cast<fw::CVorlanView*>(app->MainFrame()->ActiveView()); }
};

enum class Line
{
    Middle, // the end of a line in the middle of the song
    Widest, // the end of the widest line: Qt measures every line again when it shrinks
};

void BM_KeyPressToRescan(benchmark::State& state)
{
    Program program(static_cast<std::size_t>(state.range(0)));
    fw::CVorlanView* view = program.View();
    if (view->document()->characterCount() < 1000)
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    QTextBlock line = view->document()->findBlockByNumber(view->document()->blockCount() / 2);
    if (static_cast<Line>(state.range(1)) == Line::Widest)
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
            if (b.length() > line.length())
                line = b;
    QTextCursor caret(line);
    caret.movePosition(QTextCursor::EndOfBlock);
    view->setTextCursor(caret);
    // Every other press takes back the one before, so the song stays as it was.
    std::vector<double> milliseconds;
    bool type = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(view, type ? Qt::Key_X : Qt::Key_Backspace);
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        type = !type;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto at = [&](double share) {
        return milliseconds[static_cast<std::size_t>(share * static_cast<double>(milliseconds.size() - 1))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
}
BENCHMARK(BM_KeyPressToRescan)
    ->ArgsProduct({{10 * 1024, 100 * 1024, 1024 * 1024},
                   {static_cast<int>(Line::Middle), static_cast<int>(Line::Widest)}})
    ->ArgNames({"bytes", "widest"})
    ->Unit(benchmark::kMillisecond);

void BM_StartUpWithOneSong(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Program program(10 * 1024, false);
        state.ResumeTiming();
        program.Start();
        program.WaitUntilMapped();
        state.PauseTiming();
        program.app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpWithOneSong)->Unit(benchmark::kMillisecond)->Iterations(10);

// The start to the main window mapped, with the sound font and with a font setting that names a
// missing file, in turns (which comes first changes from one turn to the next), so that the
// machine's load falls on both alike: the median of the turns' ratios, and the median times. The
// font loads while the window comes up; the end of each program, which waits for it, is not timed.
void BM_StartUpSoundFontToMissingFont(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> withFont, missingFont, ratio;
    bool fontFirst = true;
    for (auto _ : state) {
        double ms[2] = {0, 0};
        for (bool font : {fontFirst, !fontFirst}) {
            Program program(10 * 1024, false, font);
            const auto start = Clock::now();
            program.Start();
            program.WaitUntilMapped();
            ms[font ? 0 : 1] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        fontFirst = !fontFirst;
        withFont.push_back(ms[0]);
        missingFont.push_back(ms[1]);
        ratio.push_back(ms[0] / ms[1]);
        state.SetIterationTime((ms[0] + ms[1]) / 1000);
    }
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["font_ms"] = median(withFont);
    state.counters["missing_font_ms"] = median(missingFont);
    state.counters["ratio"] = median(ratio);
}
BENCHMARK(BM_StartUpSoundFontToMissingFont)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Shown, painted once, the check posted and run (nothing to fetch), closed.
void BM_SplashWithoutAServer(benchmark::State& state)
{
    Application();
    fw::test::TestEnvironment env;
    for (auto _ : state) {
        fw::CSplashDlg splash;
        benchmark::DoNotOptimize(splash.DoModal());
    }
}
BENCHMARK(BM_SplashWithoutAServer)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
