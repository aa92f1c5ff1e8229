// Speed of the song view: the time from a key press in the editor to the end of the rescan and
// hand-over (Chords Used list, key dialog, player), for songbooks of 10 KB, 100 KB and 1 MB, typed
// into a line in the middle and into the widest line; the start-up to a shown main window with one
// song open, and the part of it that the splash window takes when no configuration server is set.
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
#include "update/splash_dlg.h"

#include <QTest>
#include <QTextBlock>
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

struct Program
{
    fw::test::TestEnvironment env;
    std::unique_ptr<fw::CVorlanApp> app;
    std::filesystem::path oldFolder = std::filesystem::current_path();

    explicit Program(std::size_t songBytes)
    {
        fw::test::QtApplication();
        fw::platform::SetMessageBoxAnswerer(
            [](const fw::platform::MessageBoxRequest&) { return fw::platform::IDNO; });
        std::filesystem::current_path(env.Root());
        const auto file = env.Root() / "song.crd";
        fw::test::WriteFileBytes(file, SongOfSize(songBytes));
        app = std::make_unique<fw::CVorlanApp>();
        app->SetArguments({QString::fromStdString(file.string())});
        if (!app->InitInstance())
            std::abort();
    }
    ~Program()
    {
        app.reset();
        std::filesystem::current_path(oldFolder);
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
        Program program(10 * 1024);
        program.app->MainFrame()->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        program.app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpWithOneSong)->Unit(benchmark::kMillisecond)->Iterations(10);

// Shown, painted once, the check posted and run (nothing to fetch), closed.
void BM_SplashWithoutAServer(benchmark::State& state)
{
    fw::test::QtApplication();
    fw::test::TestEnvironment env;
    for (auto _ : state) {
        fw::CSplashDlg splash;
        benchmark::DoNotOptimize(splash.DoModal());
    }
}
BENCHMARK(BM_SplashWithoutAServer)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
