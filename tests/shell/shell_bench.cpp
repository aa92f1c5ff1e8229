// Speed of the song view: the time from a key press in the editor to the end of the rescan and
// hand-over (Chords Used list, key dialog, player), for songs of 10 KB, 100 KB and 1 MB, and the
// start-up to a shown main window with one song open, and the part of it that the splash window
// takes when no configuration server is set. A real view, offscreen.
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
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

std::string SongOfSize(std::size_t bytes)
{
    const std::string verse = "G            G7         C        G\r\n"
                              "Amazing grace, how sweet the sound\r\n"
                              "G                        D\r\n"
                              "That saved a wretch like me\r\n"
                              "Em       D/F#     C/D..  D   G\r\n"
                              "Was blind, but now I see\r\n\r\n";
    std::string song = "Tempo : 80 bpm\r\nCapo: 2\r\nStrumWaltz : X//X/X/X//X/\r\n[StrumWaltz]\r\n";
    while (song.size() < bytes)
        song += verse;
    return song;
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

void BM_KeyPressToRescan(benchmark::State& state)
{
    Program program(static_cast<std::size_t>(state.range(0)));
    fw::CVorlanView* view = program.View();
    // The caret in the second lyric line, as a user would type there.
    QTextCursor caret(view->document()->findBlockByNumber(5));
    caret.movePosition(QTextCursor::EndOfBlock);
    view->setTextCursor(caret);
    for (auto _ : state) {
        QTest::keyClick(view, Qt::Key_X);
        QTest::keyClick(view, Qt::Key_Backspace);
    }
    // Two key presses per iteration: the time per iteration is twice the time per key.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_KeyPressToRescan)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Arg(1024 * 1024)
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
