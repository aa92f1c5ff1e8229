/*
 * Drives the real program offscreen, through its commands, keys, dialogs, files and settings, and
 * checks what a user would see or find on disk. Most tests write a song, start the program with it
 * or open it later, send a command or key presses, let queued work run with Idle and then compare
 * the editor, tool windows, title or file bytes. Message boxes take their replies from the front
 * of `answers` and leave their texts in `asked`, so replies are queued before the command that
 * asks. Settings for the start must be stored before Start, which runs InitInstance.
 */
#include "corpus.h"
#include "engine/transposition.h"
#include "platform/window/file_io.h"
#include "platform/window/find_dialog.h"
#include "resources/audio_dialogs.h"
#include "resources/product.h"
#include "resources/program_resources.h"
#include "shell_fixture.h"
#include "support/settings_store.h"
#include "update/update_signature.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <tuple>

namespace fw::test {
namespace {

using namespace fw::res;

// Reads the bar as it is at the moment of the call, with the ampersands that mark the access keys;
// the bar is shorter while no song window is open.
std::vector<std::string> MenuTitles(platform::MdiFrame& frame)
{
    std::vector<std::string> titles;
    for (QAction* a : frame.menuBar()->actions())
        titles.push_back(a->text().toStdString());
    return titles;
}

// Line ends come out as a single \n whatever the file holds, so expected texts here have \n where
// the song was written with \r\n. GetWindowText is the call that gives \r\n.
std::string EditorText(CVorlanView* view)
{
    return view->toPlainText().toStdString();
}

// Presses a key in the editor as the keyboard would: the shortcut map first, then the widget.
void PressInEditor(CVorlanView* view, const QKeySequence& key)
{
    // Takes the first stroke of the sequence; a shortcut of several strokes would not be completed
    // by this helper.
    const QKeyCombination pressed = key[0];
    QTest::keyClick(view, pressed.key(), pressed.keyboardModifiers());
}

// Every key of the accelerator table reaches its own shortcut, and only that one, from the
// editor: with one song window or several, maximised or not. A key that another shortcut of the
// window also holds would be reported as ambiguous and run nothing.
TEST_F(ShellTest, EveryAcceleratorReachesItsCommandFromTheEditor)
{
    Start({QString::fromStdString(WriteSong("keys.crd", "G C D\r\nThe words\r\n").string())});
    // Declines the print dialog, so that a print command reached by one of the keys ends there and
    // prints nothing.
    platform::SetPrintDialogHandler([](QPrinter&) { return false; });
    const std::vector<platform::AcceleratorTemplate> table = Accelerators(IDR_MAINFRAME);
    ASSERT_FALSE(table.empty());
    std::vector<QKeySequence> fired;
    std::vector<QKeySequence> ambiguous;
    // The shortcuts are collected once, before more song windows open, and one connection serves
    // all three rounds. The pointer is captured by value because the loop variable changes, while
    // the two lists are shared by reference.
    for (QShortcut* shortcut : Frame().findChildren<QShortcut*>()) {
        QObject::connect(shortcut, &QShortcut::activated, &Frame(),
                         [&, shortcut] { fired.push_back(shortcut->key()); });
        QObject::connect(shortcut, &QShortcut::activatedAmbiguously, &Frame(),
                         [&, shortcut] { ambiguous.push_back(shortcut->key()); });
    }
    // A failed ASSERT in here leaves the lambda and not the test, so the rounds after it still
    // run. The layout text tells in a failure which round it was.
    auto pressEveryKey = [&](const char* layout) {
        for (const platform::AcceleratorTemplate& accelerator : table) {
            // Back to the song window's editor, as the user would be when pressing the key.
            if (platform::FindDialog::Exists())
                platform::FindDialog::Instance().hide();
            // A shortcut of a window fires while that window is active, and the key before may
            // have brought up another one. Without this the press could go unanswered for a reason
            // that has nothing to do with the table.
            Frame().activateWindow();
            QApplication::setActiveWindow(&Frame());
            // Asked for again at each key, since the command of the key before may have changed
            // which song window is active.
            CVorlanView* view = View();
            ASSERT_NE(view, nullptr) << layout;
            view->setFocus();
            fired.clear();
            ambiguous.clear();
            PressInEditor(view, accelerator.key);
            Idle();
            // Comparing the whole list checks the count as well as the key: a shortcut that ran
            // twice, or a second one that ran along with it, gives two entries and fails.
            EXPECT_EQ(fired, std::vector<QKeySequence>{accelerator.key})
                << layout << ": " << accelerator.key.toString().toStdString();
            EXPECT_TRUE(ambiguous.empty()) << layout << ": " << accelerator.key.toString().toStdString();
        }
    };
    pressEveryKey("one song window, maximised");
    ASSERT_NE(Open(WriteSong("more.crd", "Am F\r\n")), nullptr);
    pressEveryKey("several song windows, maximised");
    // Each child is restored, not just the active one, so that a key that switches windows does
    // not land on a maximised one.
    for (platform::ChildFrame* child : Frame().Children())
        child->showNormal();
    Idle();
    ASSERT_FALSE(Frame().ActiveChild()->isMaximized());
    pressEveryKey("several song windows, not maximised");
    answers.assign(64, platform::IDNO);
}

// The keys of the View and Transpose menus do what their commands do, from the editor.
TEST_F(ShellTest, CtrlWCtrlKAndCtrlTWorkFromTheEditor)
{
    Start({QString::fromStdString(WriteSong("g.crd", "G D Em C\r\n").string())});
    for (bool maximised : {true, false}) {
        if (!maximised)
            Frame().ActiveChild()->showNormal();
        Idle();
        CVorlanView* view = View();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        // Compared with the state before the press, not with a fixed one: the commands toggle, so
        // the second round starts from what the first left behind.
        const bool chordsShown = app->ChordsUsedDlg().isVisible();
        PressInEditor(view, QKeySequence(Qt::CTRL | Qt::Key_W));
        EXPECT_NE(app->ChordsUsedDlg().isVisible(), chordsShown) << maximised;
        const bool keyShown = app->KeyDlg().isVisible();
        PressInEditor(view, QKeySequence(Qt::CTRL | Qt::Key_K));
        EXPECT_NE(app->KeyDlg().isVisible(), keyShown) << maximised;
        // The dialogs just toggled may have taken the activation, and Ctrl+T has to arrive in the
        // editor again.
        Frame().activateWindow();
        QApplication::setActiveWindow(&Frame());
        view->setFocus();
        const std::string before = EditorText(view);
        PressInEditor(view, QKeySequence(Qt::CTRL | Qt::Key_T)); // by the one semitone detection set
        EXPECT_NE(EditorText(view), before) << maximised;
    }
    EXPECT_EQ(EditorText(View()), "A E F#m D\n"); // twice by one semitone
}

// The song's name shows once in the main window's title: in brackets while its window is
// maximised (its buttons then stand in the menu bar), after a dash while it is not.
TEST_F(ShellTest, TheMainWindowTitleNamesTheActiveSongOnce)
{
    Start();
    const QString base = QStringLiteral("Fretwise Version 3.01 (Off-Line)");
    EXPECT_EQ(Frame().windowTitle(), base + QStringLiteral(" - [FRW1]"));
    ASSERT_NE(Open(WriteSong("b.crd", "G C\r\n")), nullptr);
    EXPECT_EQ(Frame().windowTitle(), base + QStringLiteral(" - [b.crd]"));
    // A second window numbers the song's title, here \":2\"; once one of the two closes, the
    // number goes and the plain \"b.crd\" is back.
    Command(ID_WINDOW_NEW);
    Idle();
    EXPECT_EQ(Frame().windowTitle(), base + QStringLiteral(" - [b.crd:2]"));
    // A second window on a song is no change of the song.
    EXPECT_FALSE(Doc()->IsModified());
    Frame().ActiveChild()->showNormal();
    Idle();
    EXPECT_EQ(Frame().windowTitle(), base + QStringLiteral(" - b.crd:2"));
    Frame().ActiveChild()->showMaximized();
    Idle();
    EXPECT_EQ(Frame().windowTitle(), base + QStringLiteral(" - [b.crd:2]"));
    // Replaces the words in the round brackets at once, with no Idle in between, and must leave
    // the song's name behind them as it was.
    app->ShowConnectionState("Connected");
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Fretwise Version 3.01 (Connected) - [b.crd:2]"));

    // Closing the window: the song's other window is the active one, its name shown once.
    Frame().ActiveChild()->close();
    Idle();
    ASSERT_NE(Frame().ActiveChild(), nullptr);
    EXPECT_EQ(Frame().ActiveChild()->windowTitle(), QStringLiteral("b.crd"));
    EXPECT_EQ(Frame().windowTitle().count(QStringLiteral("b.crd")), 1) << Frame().windowTitle().toStdString();
    Command(ID_FILE_CLOSE);
    Command(ID_FILE_CLOSE);
    Idle();
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Fretwise Version 3.01 (Connected)"));
}

// A start from the desktop's menu leaves no song folder in the home folder: the folder is made by
// the first download; a start that finds it works in it, as before.
TEST_F(ShellTest, AFirstStartRecordsTheVersionOpensOneEmptySongAndMakesNoSongFolder)
{
    Start();
    std::string version;
    ASSERT_TRUE(GetRegistryString(kProductKey, "FRWVersion", version));
    EXPECT_EQ(version, "Version 3.01");
    // The working folder is reported with symbolic links resolved, so the test folder has to be
    // resolved too before they can be equal.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(Env().Root()));
    EXPECT_FALSE(std::filesystem::exists(Env().Root() / "crd"));
    // canonical is applied to the root alone because it fails on a path that does not exist, and
    // \"crd\" must not exist here.
    EXPECT_EQ(SongFolder(), std::filesystem::canonical(Env().Root()) / "crd");
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(Doc()->Title(), QStringLiteral("FRW1"));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Fretwise Version 3.01 (Off-Line) - [FRW1]"));
    EXPECT_TRUE(Frame().ActiveChild()->isMaximized());
    EXPECT_EQ(MenuTitles(Frame()), (std::vector<std::string>{"&File", "&Edit", "&View", "&Window",
                                                             "&Transpose", "T&ools", "&Help"}));
    EXPECT_EQ(Frame().StatusText(), QStringLiteral("Fretwise III"));
    const std::string log = ReadFileBytes(Env().DataFolder() / "FRW.log");
    EXPECT_NE(log.find("Fretwise Started"), std::string::npos);

    Command(ID_FILE_NEW);
    EXPECT_EQ(Doc()->Title(), QStringLiteral("FRW2"));
    // Two closes for two songs, FRW2 and the FRW1 of the start. With none left the bar drops to
    // the three menus that need no song.
    Command(ID_FILE_CLOSE);
    Command(ID_FILE_CLOSE);
    Idle();
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(MenuTitles(Frame()), (std::vector<std::string>{"&File", "&View", "&Help"}));
    // Without a song window the song commands and Home do nothing.
    for (int id : {ID_TRANSPOSE_SONG, ID_FRW_HOME, ID_NEXT_CHORD, ID_MASK_LONE_AS})
        EXPECT_FALSE(Frame().QueryCommand(id).Enabled()) << id;
    // A disabled command is refused by ExecuteCommand, which returns false; the empty `opened`
    // shows that no address got out either.
    EXPECT_FALSE(Command(ID_FRW_HOME));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(asked.empty());
}

// Starts twice, first with the folder in place and then without it. The download folder is the
// same both times; what differs is the folder the program works in.
TEST_F(ShellTest, AStartThatFindsTheSongFolderWorksInIt)
{
    std::filesystem::create_directory(Env().Root() / "crd");
    Start();
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(Env().Root() / "crd"));
    EXPECT_EQ(app->SearchDlg().DownloadFolder(), std::filesystem::canonical(Env().Root()) / "crd");
    // The first start moved the process into \"crd\", and that outlives the program. Without going
    // back to the root, the second start would begin in a folder that has just been removed.
    app.reset();
    // Without it, downloads still go where it belongs, which they make.
    std::filesystem::current_path(Env().Root());
    std::filesystem::remove(Env().Root() / "crd");
    Start();
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(Env().Root()));
    EXPECT_EQ(app->SearchDlg().DownloadFolder(), std::filesystem::canonical(Env().Root()) / "crd");
    EXPECT_FALSE(std::filesystem::exists(Env().Root() / "crd"));
}

// The downloaded program replaces the running one where it lives, not a file of that name in the
// folder the program was started from.
TEST_F(ShellTest, APendingUpdateIsCompletedOnceAndOnlyWithBothSettings)
{
    const std::filesystem::path downloaded = WriteSong("frwUpdate.bin", "new program");
    const std::filesystem::path program = Env().Root() / "install" / "fretwise.bin";
    WriteFileBytes(program, "old program");
    WriteFileBytes(Env().Root() / "fretwise.bin", "not the program");
    platform::SetProgramFileForTests(program);
    // The source alone is half a hand-over: the start must leave the program as it is and keep the
    // setting, so that it can still be completed when the destination is there.
    ASSERT_TRUE(SetRegistryString(kProductKey, "UpdateSource", downloaded.string()));
    Start();
    std::string value;
    EXPECT_EQ(ReadFileBytes(program), "old program");
    EXPECT_TRUE(GetRegistryString(kProductKey, "UpdateSource", value));
    app.reset();
    std::filesystem::current_path(Env().Root());

    // With the size and SHA-256 of the checked program that an update records with it.
    ASSERT_TRUE(SetRegistryString(kProductKey, "UpdateDestination", "fretwise.bin"));
    // \"new program\" is 11 bytes long, 3 + 1 + 7, and the hash is taken from the same text. Both
    // have to follow if the content of the downloaded file is changed.
    ASSERT_TRUE(SetRegistryString(kProductKey, "UpdateSize", "11"));
    ASSERT_TRUE(SetRegistryString(kProductKey, "UpdateSHA256", Sha256Hex("new program")));
    Start();
    EXPECT_EQ(ReadFileBytes(program), "new program");
    EXPECT_EQ(ReadFileBytes(Env().Root() / "fretwise.bin"), "not the program");
    // Both settings go once the copy is done, which is what keeps the next start from copying
    // again.
    EXPECT_FALSE(GetRegistryString(kProductKey, "UpdateSource", value));
    EXPECT_FALSE(GetRegistryString(kProductKey, "UpdateDestination", value));
    EXPECT_TRUE(asked.empty());
    platform::SetProgramFileForTests({});
}

// A copy that fails is said and logged; the hand-over is not tried again, and the old program stays.
TEST_F(ShellTest, AFailedHandOverIsReportedOnceAndKeepsTheOldProgram)
{
    const std::filesystem::path program = Env().Root() / "install" / "fretwise.bin";
    WriteFileBytes(program, "old program");
    // This file is never created, so the copy fails at reading its source, before there is
    // anything to put in place of the program.
    ASSERT_TRUE(SetRegistryString(kProductKey, "UpdateSource", (Env().Root() / "gone.bin").string()));
    ASSERT_TRUE(SetRegistryString(kProductKey, "UpdateDestination", program.string()));
    Start();
    EXPECT_EQ(asked, std::vector<std::string>{"Failed to update FRW"});
    EXPECT_EQ(ReadFileBytes(program), "old program");
    // One entry in the folder means the program itself and nothing beside it: no half-written copy
    // is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program.parent_path()), {}), 1);
    std::string value;
    // The settings are cleared after a failure as well. The second start below depends on it: with
    // them still there it would report the same failure again.
    EXPECT_FALSE(GetRegistryString(kProductKey, "UpdateSource", value));
    EXPECT_FALSE(GetRegistryString(kProductKey, "UpdateDestination", value));
    const std::string log = ReadFileBytes(Env().DataFolder() / "FRW.log");
    EXPECT_NE(log.find("<0> Failed to update FRW  {Cannot read " + (Env().Root() / "gone.bin").string()),
              std::string::npos)
        << log;
    app.reset();
    asked.clear();
    Start();
    EXPECT_TRUE(asked.empty());
}

// The rescan after each key has two positions to respect: the player's place goes back to the
// first chord, while the caret stays behind the typed text without a selection.
TEST_F(ShellTest, TypingAChordIntoALyricLineUpdatesTheListAndTheKeyWithoutMovingTheCaret)
{
    Start({QString::fromStdString(WriteSong("song.crd", "C   G   Am  G   C\r\nHello  world\r\n").string())});
    CVorlanView* view = View();
    ASSERT_NE(view, nullptr);
    // The song of the command line is scanned once the tool windows exist.
    EXPECT_EQ(ChordsUsed(), (std::vector<std::string>{"Am", "C", "G"}));
    EXPECT_EQ(app->KeyDlg().CurrentKey(), 0);

    QTextCursor caret(view->document());
    // The document counts one character for a line end although the file has two: 17 for the chord
    // line, 1 for its end and 6 for \"Hello \" put the caret at 24. Three typed characters later
    // it must be at 27.
    caret.setPosition(static_cast<int>(std::string("C   G   Am  G   C\nHello ").size()));
    view->setTextCursor(caret);
    const int typedAt = caret.position();
    view->SelectNextChord(false); // the player is somewhere in the song
    QTest::keyClicks(view, QStringLiteral("Bb "));
    Idle();
    EXPECT_EQ(EditorText(view), "C   G   Am  G   C\nHello Bb  world\n");
    EXPECT_EQ(ChordsUsed(), (std::vector<std::string>{"Am", "Bb", "C", "G"}));
    // Keys are numbered in semitones up from C, so 0 is C and 7 is G. After a scan the new key
    // stands one semitone above the detected one, here 1.
    EXPECT_EQ(app->KeyDlg().CurrentKey(), 0);
    EXPECT_EQ(app->KeyDlg().NewKey(), 1);
    EXPECT_EQ(app->KeyDlg().Semitones(), 1);
    EXPECT_EQ(view->ChordCursor(), 0);
    EXPECT_EQ(view->textCursor().position(), typedAt + 3);
    EXPECT_FALSE(view->textCursor().hasSelection());
    EXPECT_TRUE(Doc()->IsModified());
}

// The chord cursor counts the song's chords from 0, repeats included. The six chords of the first
// song are 0 to 5, so a step back from 0 must land on 5, the Em, and a step on from there on 0
// again.
TEST_F(ShellTest, ChordStepsWrapAndActivatingASongRefillsTheToolWindows)
{
    Start();
    CVorlanView* first = Open(WriteSong("g.crd", "G G C D G Em\r\n"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app->KeyDlg().CurrentKey(), 7);
    EXPECT_EQ(app->KeyDlg().NewKey(), 8);
    EXPECT_EQ(ChordsUsed(), (std::vector<std::string>{"C", "D", "Em", "G"}));
    EXPECT_EQ(first->ChordCursor(), 0);
    EXPECT_EQ(first->textCursor().selectedText(), QStringLiteral("G"));

    Command(ID_PREVIOUS_CHORD);
    EXPECT_EQ(first->ChordCursor(), 5);
    EXPECT_EQ(first->textCursor().selectedText(), QStringLiteral("Em"));
    Command(ID_NEXT_CHORD);
    EXPECT_EQ(first->ChordCursor(), 0);
    EXPECT_EQ(app->CurrentChord().RootName(), "G");

    CVorlanView* second = Open(WriteSong("a.crd", "Am Dm E7\r\n"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ChordsUsed(), (std::vector<std::string>{"Am", "Dm", "E7"}));
    // Am and Dm do not pull the key towards A or D: the one major chord, E7, decides, and E is
    // number 4.
    EXPECT_EQ(app->KeyDlg().CurrentKey(), 4);
    EXPECT_TRUE(Frame().ActiveChild()->isMaximized());

    // Going back to the first song must bring back its chord list, key and current chord, although
    // the tool windows held those of the second song until now.
    Frame().ActivateChild(first->Frame());
    Idle();
    EXPECT_EQ(View(), first);
    EXPECT_EQ(ChordsUsed(), (std::vector<std::string>{"C", "D", "Em", "G"}));
    EXPECT_EQ(app->KeyDlg().CurrentKey(), 7);
    EXPECT_EQ(first->ChordCursor(), 0);
    EXPECT_EQ(app->CurrentChord().RootName(), "G");
}

// The order of use counts, not the order of opening. After the two activations it is c, a, b from
// the latest back, so closing c leads to a and closing a leads to b; by the order of opening, b
// would follow c.
TEST_F(ShellTest, ClosingTheActiveSongActivatesTheOneActiveBeforeIt)
{
    Start();
    CVorlanView* a = Open(WriteSong("a.crd", "Am\r\n"));
    CVorlanView* b = Open(WriteSong("b.crd", "Bm\r\n"));
    CVorlanView* c = Open(WriteSong("c.crd", "C\r\n"));
    ASSERT_TRUE(a && b && c);
    Frame().ActivateChild(a->Frame());
    Idle();
    Frame().ActivateChild(c->Frame());
    Idle();
    for (const auto& [closing, next, chords] : {std::tuple{c, a, "Am"}, std::tuple{a, b, "Bm"}}) {
        ASSERT_EQ(View(), closing);
        Command(ID_FILE_CLOSE);
        Idle();
        EXPECT_EQ(View(), next);
        EXPECT_EQ(ChordsUsed(), std::vector<std::string>{chords});
    }
}

// No masks the A as @, Yes keeps it as a chord. The A that begins the text is not asked about, so
// the four questions go to the two in the second line, the one in brackets and the one of A/E.
TEST_F(ShellTest, MaskLoneAsAsksWhereItShouldAndUndoBringsTheABack)
{
    Start({QString::fromStdString(
        WriteSong("a.crd", "A lone start\r\nThen A boy met A girl\r\n(A) Am A7 A/E\r\n").string())});
    answers = {platform::IDNO, platform::IDNO, platform::IDYES, platform::IDNO};
    Command(ID_MASK_LONE_AS);
    EXPECT_EQ(asked, std::vector<std::string>(4, "Interpret as a chord?"));
    EXPECT_EQ(captions.front(), "Fretwise III");
    EXPECT_EQ(EditorText(View()), "A lone start\nThen @ boy met @ girl\n(A) Am A7 @/E\n");
    // The bass note after a masked A is a chord of its own.
    EXPECT_EQ(ChordsUsed(), (std::vector<std::string>{"A", "A7", "Am", "E"}));
    // A single undo takes back the last masking, that of A/E, and leaves the two in the lyric line
    // masked: each masked A is a step of its own.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(EditorText(View()), "A lone start\nThen @ boy met @ girl\n(A) Am A7 A/E\n");
}

// G, D and C occur once each and the tie goes to the lowest number, so the song starts in key 0,
// C. Everything the test expects of the dialog follows from that.
TEST_F(ShellTest, TransposingByTwoRewritesTheChordsMarksTheSongAndMovesTheKeyOn)
{
    Start({QString::fromStdString(WriteSong("t.crd", "G D Em C\r\nA man said\r\n").string())});
    CTransposeKeyDlg& keys = app->KeyDlg();
    Command(ID_TRANSPOSITION_KEY);
    EXPECT_TRUE(keys.isVisible());
    EXPECT_TRUE(Frame().QueryCommand(ID_TRANSPOSITION_KEY).Checked());
    auto* semitones = keys.ItemAs<QLineEdit>(IDC_SEMITONES);
    // A negative distance is brought into the octave: -10 + 12 = 2, and two semitones above C is
    // D. Setting the text does not move the focus, so the handler for leaving the field is called
    // by hand.
    semitones->setText(QStringLiteral("-10"));
    keys.OnSemitonesKillFocus();
    EXPECT_EQ(keys.Semitones(), 2);
    EXPECT_EQ(keys.ItemAs<QComboBox>(IDC_NEW_KEY)->currentText(), QStringLiteral("D Major / B Minor"));

    keys.ItemAs<QPushButton>(IDC_TRANSPOSE)->click();
    // The scan takes the A of \"A man said\" for a chord, so it moves to B with the others and
    // shows up in the Chords Used list.
    EXPECT_EQ(EditorText(View()), "A E F#m D\nB man said\n");
    EXPECT_TRUE(Doc()->IsModified());
    // The dialog moves on with the song: the key goes from 0 to 2 and the new key from 2 to 4,
    // with the distance still 2, so that a further click would transpose by two again.
    EXPECT_EQ(keys.CurrentKey(), 2);
    EXPECT_EQ(keys.NewKey(), 4);
    EXPECT_EQ(keys.Semitones(), 2);
    EXPECT_EQ(ChordsUsed(), (std::vector<std::string>{"A", "B", "D", "E", "F#m"}));

    // Text that is no number brings up the message and leaves the last accepted distance in force.
    semitones->setText(QStringLiteral("two"));
    keys.OnSemitonesKillFocus();
    EXPECT_EQ(asked, std::vector<std::string>{"Please enter an integer."});
    EXPECT_EQ(keys.Semitones(), 2);
    semitones->setText(QStringLiteral("2"));
    keys.ItemAs<QComboBox>(IDC_NEW_KEY)->setCurrentIndex(0);
    // The new key is 0 and the current one 2, and the distance is always given upwards: 12 - 2 =
    // 10.
    keys.OnNewKeyChanged(); // C below D: 12 minus the distance
    EXPECT_EQ(keys.Semitones(), 10);

    answers = {platform::IDNO};
    Command(ID_FILE_CLOSE);
    ASSERT_EQ(View(), nullptr);
    keys.ItemAs<QPushButton>(IDC_TRANSPOSE)->click(); // no song window: nothing happens
    EXPECT_EQ(keys.CurrentKey(), 2);
}

// Replacing lower-case chords shifts nothing: the key is detected afresh from the chords it made,
// and the new key stays the chosen semitones above it, so the next transposition goes the right way.
TEST_F(ShellTest, ReplacingLowerCaseChordsKeepsTheKeyDialogRight)
{
    struct Case
    {
        const char* song;
        const char* replaced;
        int keyBefore;
        int keyAfter;
    };
    // Before the replacement the second song has one chord that counts, the G, hence 7. Afterwards
    // C and G occur twice each, and the tie goes to the lower number, 0.
    const Case cases[] = {
        // A G song with minor chords in lower case: still G.
        {"G C D G\r\nem am\r\n", "G C D G\nEm Am\n", 7, 7},
        // Lower-case major chords count once they are chords: C and G tie, and C comes first.
        {"c f g c\r\nG\r\n", "C F G C\nG\n", 7, 0},
    };
    for (const Case& c : cases) {
        Start({QString::fromStdString(WriteSong("lower.crd", c.song).string())});
        CTransposeKeyDlg& keys = app->KeyDlg();
        EXPECT_EQ(keys.CurrentKey(), c.keyBefore) << c.song;
        Command(ID_REPLACE_LOWER_CASE);
        EXPECT_EQ(EditorText(View()), c.replaced);
        EXPECT_EQ(keys.CurrentKey(), c.keyAfter) << c.song;
        // The remainder keeps the new key within 0 to 11: a song in B, 11, would get 0. For the
        // two songs here it gives 8 and 1.
        EXPECT_EQ(keys.NewKey(), (c.keyAfter + 1) % 12) << c.song;
        EXPECT_EQ(keys.Semitones(), 1) << c.song;
        EXPECT_EQ(keys.ItemAs<QComboBox>(IDC_CURRENT_KEY)->currentIndex(), c.keyAfter);

        // Choosing the key two semitones above transposes by two.
        keys.ItemAs<QComboBox>(IDC_NEW_KEY)->setCurrentIndex((c.keyAfter + 2) % 12);
        keys.OnNewKeyChanged();
        EXPECT_EQ(keys.Semitones(), 2) << c.song;
        const std::string before = View()->GetWindowText();
        Command(ID_TRANSPOSE_SONG);
        // The expected text comes from the engine, applied to the text as it was before the
        // command, so the test checks that the window transposes by 2 and not how chords are
        // spelled.
        EXPECT_EQ(View()->GetWindowText(), TransposeText(before, 2)) << c.song;
        EXPECT_EQ(keys.CurrentKey(), (c.keyAfter + 2) % 12) << c.song;
        // The song is modified and asks to be saved when the program ends; No discards it, and the
        // next case writes the same file again.
        answers.assign(4, platform::IDNO);
        app.reset();
        std::filesystem::current_path(Env().Root());
    }
}

// Saving an unchanged song has to give back its encoding, its line ends and its odd characters,
// whichever of them the file came with. The expected texts are in UTF-8 because EditorText returns
// that.
TEST_F(ShellTest, FilesOpenWithTheirAccentsAndSaveBackByteForByte)
{
    Start();
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* shown;
    };
    // The bytes \\xe9 and \\xef of the second case are no valid UTF-8 there and are read as
    // Windows-1252. The separator text is split into pieces because a hex escape would swallow a
    // following C or A as another digit, and it is built with a length because it contains a zero
    // byte, at which a plain literal would end.
    for (const Case& c : {Case{"utf8.crd", "Am\nCaf\xc3\xa9 na\xc3\xafve\n", "Caf\xc3\xa9 na\xc3\xafve"},
                          Case{"cp1252.crd", "Am\r\nCaf\xe9 na\xefve \x93ok\x94\r\n",
                               "Caf\xc3\xa9 na\xc3\xafve \xe2\x80\x9cok\xe2\x80\x9d"},
                          Case{"lf.crd", "G\nC\n", "G\nC"},
                          Case{"separators.crd",
                               std::string("G\xe2\x80\xa9"
                                           "C\xe2\x80\xa8"
                                           "Am\xc2\x85\0F\r\nD\rE\r\r",
                                           22),
                               "Am\xc2\x85"},
                          Case{"cr.crd", "G\rC\rD", "G\nC\nD"}}) {
        const std::filesystem::path file = WriteSong(c.name, c.bytes);
        CVorlanView* view = Open(file);
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_NE(EditorText(view).find(c.shown), std::string::npos) << c.name;
        Command(ID_FILE_SAVE);
        EXPECT_EQ(ReadFileBytes(file), c.bytes) << c.name;
        EXPECT_FALSE(Doc()->IsModified());
        Command(ID_FILE_CLOSE);
    }
    // A file with carriage returns only shows proper lines, and the engine reads them as CR LF.
    CVorlanView* view = Open(WriteSong("cr.crd", "G\rC\rD"));
    ASSERT_NE(view, nullptr);
    // Two carriage returns make three lines. The file itself is not touched by that: the song
    // counts as unmodified.
    EXPECT_EQ(view->document()->blockCount(), 3);
    EXPECT_EQ(view->GetWindowText(), "G\r\nC\r\nD");
    EXPECT_EQ(ChordsUsed(), (std::vector<std::string>{"C", "D", "G"}));
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(asked.empty());
}

// The same round trip as above with real files. Copies are opened, so a save that changed
// something would not damage the corpus itself.
TEST_F(ShellTest, EveryCorpusFileOpensAndSavesBackUnchanged)
{
    FW_SKIP_WITHOUT_CORPUS();
    Start();
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FW_CORPUS_DIR)) {
        if (!entry.is_regular_file())
            continue;
        const std::string original = ReadFileBytes(entry.path());
        // A running number as the name keeps files of the same name from different folders apart.
        const std::filesystem::path copy = WriteSong("corpus/" + std::to_string(files++), original);
        CVorlanView* view = Open(copy);
        ASSERT_NE(view, nullptr) << entry.path();
        Command(ID_FILE_SAVE);
        EXPECT_EQ(ReadFileBytes(copy), original) << entry.path();
        // Closed at once, so that the number of open windows does not grow with the corpus.
        Command(ID_FILE_CLOSE);
    }
    // An empty folder would let the loop pass without checking anything.
    EXPECT_GT(files, 0);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ShellTest, ClosingAModifiedSongAsksToSaveIt)
{
    Start();
    QTest::keyClicks(View(), QStringLiteral("Am G"));
    // Cancel has to stop the closing itself and not just the saving: the song is still there for
    // the second attempt.
    answers = {platform::IDCANCEL};
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(asked, std::vector<std::string>{"Save changes to FRW1?"});
    ASSERT_NE(View(), nullptr);

    // The song has no file yet, so saving it asks for a name; the fixture's prompt returns this
    // one.
    saveAsName = (Env().Root() / "saved.crd").string();
    answers = {platform::IDYES};
    Command(ID_FILE_CLOSE);
    Idle();
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(ReadFileBytes(saveAsName), "Am G");
    EXPECT_EQ(app->RecentFiles().value(0), QString::fromStdString(saveAsName));
}

// Each refusal must come with one message and leave the open song alone: the same document, still
// modified, with the same text, and no empty window beside it.
TEST_F(ShellTest, FilesThatCannotBeSongsAreRefusedAndTheOtherSongsStay)
{
    Start();
    QTest::keyClicks(View(), QStringLiteral("Am G unsaved"));
    CVorlanDoc* unsaved = Doc();
    const std::filesystem::path fifo = Env().Root() / "fifo.crd";
    // Opening a FIFO to read blocks until somebody opens it to write. Nobody does here, so a
    // program that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path huge = Env().Root() / "huge.crd";
    std::ofstream(huge).close();
    // Sets the size without writing the content: one byte above the limit is the smallest file
    // that must be refused for its size.
    std::filesystem::resize_file(huge, platform::kMaxDocumentBytes + 1);
    // /dev/zero is the third kind: it never ends, and its reported size does not show that.
    for (const std::filesystem::path& file : {fifo, huge, std::filesystem::path("/dev/zero")}) {
        asked.clear();
        EXPECT_EQ(Open(file), nullptr) << file;
        EXPECT_EQ(asked, std::vector<std::string>{"Failed to open document."}) << file;
        EXPECT_EQ(Doc(), unsaved);
        EXPECT_TRUE(unsaved->IsModified());
        EXPECT_EQ(EditorText(View()), "Am G unsaved");
    }
    EXPECT_EQ(Frame().Children().size(), 1u);
}

TEST_F(ShellTest, AFifoOnTheCommandLineIsRefusedInsteadOfWaitedFor)
{
    const std::filesystem::path fifo = Env().Root() / "fifo.crd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Built by hand because Start asserts that InitInstance succeeds, while here it has to fail.
    app = std::make_unique<CVorlanApp>();
    app->SetArguments({QString::fromStdString(fifo.string())});
    EXPECT_FALSE(app->InitInstance()); // the program's start-up ends, as for any file it cannot open
    EXPECT_EQ(asked, std::vector<std::string>{"Failed to open document."});
}

// Checks order and count in a list far longer than real songs give, and that a rescan which finds
// the same names does not fill the list again and lose the selection.
TEST_F(ShellTest, TheChordsUsedListTakesTensOfThousandsOfNamesInOrder)
{
    std::string song = "Tempo: 90\r\n";
    // The names run down from G19999 to G0, so the list cannot be in order by luck. After eight of
    // them the line ends and a lyric line follows, so the scan also has to tell chord lines from
    // text 2500 times.
    for (int i = 0; i < 20000; ++i)
        song += "G" + std::to_string(19999 - i) + (i % 8 == 7 ? "\r\nla la\r\n" : " ");
    song += "Am am C g\r\n";
    Start({QString::fromStdString(WriteSong("many.crd", song).string())});
    const std::vector<std::string> names = ChordsUsed();
    // 20000 different G names plus Am and C make 20002. The lower-case am and g of the last line
    // add nothing.
    ASSERT_EQ(names.size(), 20002u);
    EXPECT_EQ(names.front(), "Am");
    EXPECT_EQ(names[1], "C");
    EXPECT_EQ(names[2], "G0");
    // Sorted as text and not by number: G10 comes right after G1, and G9999 ends the list although
    // G19999 is the higher number.
    EXPECT_EQ(names[3], "G1");
    EXPECT_EQ(names[4], "G10");
    EXPECT_EQ(names.back(), "G9999");
    // Typing in a lyric line changes no name: the list, and what is selected in it, stay.
    auto* list = app->ChordsUsedDlg().ItemAs<QListWidget>(IDC_CHORDS_LIST);
    list->setCurrentRow(4);
    // Block 0 is the tempo line and block 1 the first eight chords, so block 2 is the first \"la
    // la\".
    QTextCursor caret(View()->document()->findBlockByNumber(2));
    caret.movePosition(QTextCursor::EndOfBlock);
    View()->setTextCursor(caret);
    QTest::keyClicks(View(), QStringLiteral("x"));
    Idle();
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(app->ChordsUsedDlg().Selected(), QStringLiteral("G10"));
}

// The text is locked while it plays, since the player walks through the chords found in it.
// Opening another song ends that state, and the first one can be typed in again when the user
// returns to it.
TEST_F(ShellTest, PlayingMakesTheSongReadOnlyAndOpeningAnotherSongPausesIt)
{
    Start({QString::fromStdString(WriteSong("p.crd", "G C D\r\n").string())});
    CVorlanView* playing = View();
    CRhythmPlayer& player = app->Player();
    Command(ID_PLAY);
    Idle();
    EXPECT_TRUE(player.Started());
    EXPECT_FALSE(player.Paused());
    EXPECT_TRUE(playing->isReadOnly());
    EXPECT_TRUE(Frame().QueryCommand(ID_PLAY).Checked());

    ASSERT_NE(Open(WriteSong("q.crd", "Am\r\n")), nullptr);
    EXPECT_TRUE(player.Paused() || !player.Started());
    Frame().ActivateChild(playing->Frame());
    Idle();
    EXPECT_FALSE(playing->isReadOnly());
    QTest::keyClicks(playing, QStringLiteral("E "));
    EXPECT_EQ(EditorText(playing).substr(0, 2), "E ");
}

// The start does not wait for the sound font: the built-in synthesizer opens after the main
// window shows, and a font that is missing says so at the first Play, not at the start.
TEST_F(ShellTest, TheStartDoesNotWaitForTheSoundFontAndAMissingOneIsReportedAtTheFirstPlay)
{
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing font" : "font");
        asked.clear();
        // Stored before Start, because the synthesizer opens on its own after the main window
        // shows and would otherwise find the old setting.
        SetRegistryString(kSynthKey, CMidiOutDevice::kSoundFontSetting,
                          missing ? (Env().Root() / "missing.sf2").string()
                                  : platform::BuiltInSynthSettings{}.soundFont);
        Start({QString::fromStdString(WriteSong("p.crd", "G C D\r\n").string())});
        EXPECT_TRUE(Frame().isVisible());
        EXPECT_TRUE(asked.empty());
        Command(ID_PLAY);
        Idle();
        // Holds in both rounds: a device that cannot be opened is reported, yet the player still
        // starts and steps through the chords.
        EXPECT_TRUE(app->Player().Started());
        EXPECT_EQ(asked, missing ? std::vector<std::string>{"Failed to Open MIDI device"}
                                 : std::vector<std::string>{});
        Command(ID_RESET);
        answers.assign(4, platform::IDNO);
        app.reset();
    }
}

// Reading a song's settings and accepting them are separate steps. The panel shows what the song
// says, even if it is out of range, and the check comes at Play, so merely opening such a song
// brings up no message.
TEST_F(ShellTest, ASongsTempoOutOfRangeShowsInThePanelAndIsRefusedOnPlay)
{
    Start({QString::fromStdString(WriteSong("slow.crd", "Tempo : 96 bpm\r\nG C\r\n").string())});
    CRhythmPlayer& player = app->Player();
    auto* tempo = app->AudioPanel().ItemAs<QLineEdit>(IDC_TEMPO);
    auto* barLength = app->AudioPanel().ItemAs<QLineEdit>(IDC_BAR_LENGTH);
    EXPECT_EQ(tempo->text(), QStringLiteral("96"));
    EXPECT_EQ(player.Tempo(), 96);

    ASSERT_NE(Open(WriteSong("wild.crd", "Tempo : 300 bpm\r\nChordLength : 0\r\nAm F\r\n")), nullptr);
    EXPECT_EQ(tempo->text(), QStringLiteral("300"));
    EXPECT_EQ(barLength->text(), QStringLiteral("0"));
    // The player still has the 96 of the song before, although the panel shows 300.
    EXPECT_EQ(player.Tempo(), 96);
    EXPECT_TRUE(asked.empty());
    Command(ID_PLAY);
    // The chord length of 0 brings no second message: the tempo is refused first and Play goes no
    // further. The player keeps its tempo and the step interval that belongs to it.
    EXPECT_EQ(asked, std::vector<std::string>{"Please enter an integer between 25 and 250."});
    EXPECT_EQ(player.Tempo(), 96);
    EXPECT_EQ(player.Interval(), StepInterval(96));
    Command(ID_RESET);
}

// The player's ticks run on the timer's thread and hand the chord to highlight to the GUI thread.
// Highlights still on their way when the player is reset or paused must not win over its state.
TEST_F(ShellTest, TheTextHighlightsTheChordThePlayerIsOnAfterAResetOrAPause)
{
    // The highest tempo allowed and the shortest chord length make the highlight move quickly, so
    // that several hand-overs are waiting when the command comes.
    Start({QString::fromStdString(
        WriteSong("fast.crd", "Tempo : 250 bpm\r\nChordLength : 1\r\nC G Am F Dm Em\r\n").string())});
    CVorlanView* view = View();
    CRhythmPlayer& player = app->Player();
    auto ticksPlayed = [&](int steps) {
        // Waits without running the event loop, so the ticks' hand-overs queue up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Bounded to ten seconds, so a player that does not advance leads to failed checks instead
        // of a test that never ends.
        while (player.Step() < steps && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    auto highlighted = [&] { return view->textCursor().selectedText().toStdString(); };
    const std::vector<std::string> names{"C", "G", "Am", "F", "Dm", "Em"};

    Command(ID_PLAY);
    ticksPlayed(4);
    Command(ID_RESET);
    // The queued highlights are delivered here, after the reset. One that was still obeyed would
    // move the text away from the first chord.
    Idle();
    EXPECT_EQ(view->ChordCursor(), 0);
    EXPECT_EQ(highlighted(), "C");
    EXPECT_EQ(app->CurrentChord().RootName(), "C");

    Command(ID_PLAY);
    ticksPlayed(4);
    Command(ID_PAUSE);
    Idle();
    ASSERT_TRUE(player.Paused());
    // How far the player got depends on the timer, so no fixed chord can be expected. What must
    // agree is the cursor and the text highlighted for it.
    const int cursor = view->ChordCursor();
    EXPECT_GT(cursor, 0);
    EXPECT_EQ(highlighted(), names.at(static_cast<std::size_t>(cursor)));
    Command(ID_RESET);
}

TEST_F(ShellTest, PrintingToAPdfFileGivesThePagesAndTheMessage)
{
    const std::filesystem::path song = WriteSong("print.crd", "G    C\r\nAmazing grace\r\n");
    Start({QString::fromStdString(song.string())});
    const std::filesystem::path pdf = Env().Root() / "song.pdf";
    // Stands in for the dialog: it points the printer at a PDF file and returns true, as a user
    // pressing Print would.
    platform::SetPrintDialogHandler([&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    });
    Command(ID_FILE_PRINT);
    EXPECT_EQ(asked, std::vector<std::string>{"Printed " + std::filesystem::absolute(song).string() + " OK"});
    QProcess text;
    // The dash sends the extracted text to standard output. The pdftotext tool has to be
    // installed: if it cannot be started, waitForFinished returns false and the test fails here.
    text.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf.string()), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    EXPECT_TRUE(text.readAllStandardOutput().contains("Amazing grace"));

    // A print job the user cancels is not reported as printed.
    asked.clear();
    platform::SetPrintDialogHandler([](QPrinter&) { return false; });
    Command(ID_FILE_PRINT);
    EXPECT_TRUE(asked.empty());
}

// The window reports progress and belongs to the program, which alone takes it down with
// HideMessage. A dialog normally closes on Escape, so that key is tried as well as the missing
// close box; the key dialog serves as the counterexample.
TEST_F(ShellTest, TheStatusWindowShowsOneTextAndOffersNoCloseBox)
{
    Start();
    CMessageDlg& status = app->MessageDlg();
    EXPECT_FALSE(status.isVisible());
    EXPECT_FALSE(status.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(app->KeyDlg().windowFlags() & Qt::WindowCloseButtonHint);
    status.ShowMessage(QStringLiteral("Connecting..."));
    status.ShowMessage(QStringLiteral("Receiving..."));
    EXPECT_TRUE(status.isVisible());
    EXPECT_EQ(status.Text(), QStringLiteral("Receiving..."));
    EXPECT_EQ(status.findChild<QTextEdit*>()->toPlainText(), QStringLiteral("Receiving..."));
    QTest::keyClick(&status, Qt::Key_Escape);
    EXPECT_TRUE(status.isVisible());
    status.HideMessage();
    EXPECT_FALSE(status.isVisible());
}

TEST_F(ShellTest, TheAboutBoxClosesOnlyWithOk)
{
    Start();
    bool stayedOpen = false;
    // The About box runs an event loop of its own and Command does not return until it closes. The
    // timer is therefore set first and fires inside that loop, where the box is the active modal
    // window.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        auto* home = box->findChild<QPushButton*>(QStringLiteral("control2"));
        ASSERT_NE(home, nullptr);
        home->click();
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        // Noted before the OK click, since afterwards the box is closed either way.
        stayedOpen = box->isVisible();
        box->findChild<QPushButton*>(QStringLiteral("control1"))->click();
    });
    Command(platform::ID_APP_ABOUT);
    EXPECT_TRUE(stayedOpen);
    // One address for each of the three attempts that leave the box open: the home button, Escape
    // and the close request. OK adds none.
    EXPECT_EQ(opened, std::vector<std::string>(3, kHomePage));
}

} // namespace
} // namespace fw::test

// Fontconfig keeps caches of its own for the whole process, which the leak checker reports.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker looks this function up by name, hence the C linkage outside the namespaces.
    // Leaks with a frame in that library are dropped from its report; those of the program are
    // still shown.
    return "leak:libfontconfig.so\n";
}
