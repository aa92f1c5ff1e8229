// Speed of the Chords Used window with many distinct chord names: filling its list, and a key
// press in a song of that many names (the rescan refills the list only when the names changed).
// A real window, offscreen.
#include "platform/qt_application.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "platform/window/frames.h"
#include "platform/window/message_box.h"
#include "platform/window/standard_ids.h"
#include "shell/chords_used_dlg.h"
#include "shell/vorlan_app.h"
#include "shell/vorlan_view.h"

#include <QTest>
#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// `count` chord names that differ without regard to case, as a song's scan lists them: first
// found first, in no order the list keeps.
std::vector<std::string> ChordNames(int count, const char* root)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(std::string(root) + (i % 2 ? "add" : "Sus") + std::to_string((i * 7919) % count));
    return names;
}

// Filling the list, and with the window shown, laying it out and painting it as the event loop
// does next.
void BM_ChordsUsedFill(benchmark::State& state)
{
    fw::test::QtApplication();
    fw::CChordsUsedDlg window;
    window.Create();
    const bool shown = state.range(1) != 0;
    if (shown)
        window.show();
    const int count = static_cast<int>(state.range(0));
    // Two songs in turn, so every fill has new names.
    const std::vector<std::string> songs[] = {ChordNames(count, "G"), ChordNames(count, "C")};
    int k = 0;
    for (auto _ : state) {
        window.SetChordNames(songs[k++ % 2]);
        if (shown)
            QCoreApplication::processEvents();
    }
    if (window.ChordNames().size() != static_cast<std::size_t>(count))
        state.SkipWithError("the list does not hold every distinct name once");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ChordsUsedFill)
    ->ArgNames({"names", "shown"})
    ->ArgsProduct({{5000, 20000, 40000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The song a user met: one distinct chord name after another, on chord lines over lyric lines.
std::string SongOfDistinctChords(int count)
{
    std::string song;
    for (int i = 0; i < count; ++i) {
        song += "G" + std::to_string(i) + " ";
        if (i % 8 == 7)
            song += "\r\nla la la la\r\n";
    }
    return song;
}

void BM_KeyPressInASongOfDistinctChords(benchmark::State& state)
{
    fw::test::TestEnvironment env;
    fw::test::QtApplication();
    fw::platform::SetMessageBoxAnswerer(
        [](const fw::platform::MessageBoxRequest&) { return fw::platform::IDNO; });
    const std::filesystem::path oldFolder = std::filesystem::current_path();
    std::filesystem::current_path(env.Root());
    const auto file = env.Root() / "song.crd";
    fw::test::WriteFileBytes(file, SongOfDistinctChords(static_cast<int>(state.range(0))));
    {
        fw::CVorlanApp app;
        app.SetArguments({QString::fromStdString(file.string())});
        if (!app.InitInstance()) {
            state.SkipWithError("the program did not start");
            return;
        }
        app.ChordsUsedDlg().show();
        auto* view = dynamic_cast<fw::CVorlanView*>(app.MainFrame()->ActiveView());
        // The caret in a lyric line: typing there changes no chord name.
        QTextCursor caret(view->document()->findBlockByNumber(1));
        caret.movePosition(QTextCursor::EndOfBlock);
        view->setTextCursor(caret);
        for (auto _ : state) {
            QTest::keyClick(view, Qt::Key_X);
            QTest::keyClick(view, Qt::Key_Backspace);
        }
        // Two key presses per iteration.
        state.SetItemsProcessed(state.iterations() * 2);
    }
    std::filesystem::current_path(oldFolder);
}
BENCHMARK(BM_KeyPressInASongOfDistinctChords)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
