// The song view's layout-keeping transposition, a file's own line ends through transposition,
// editing and saving, and the song in numbers: the real program offscreen.
#include "engine/chord_numbers.h"
#include "engine/transposition.h"
#include "shell/chord_numbers_view.h"
#include "shell/song_view_settings.h"
#include "shell_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace fw::test {
namespace {

using namespace fw::res;

QCheckBox* KeepColumnsBox(CVorlanApp& app)
{
    return app.KeyDlg().ItemAs<QCheckBox>(IDC_KEEP_COLUMNS);
}

TEST_F(ShellTest, KeepChordsAboveTheirWordsIsOffUntilTickedAndThenRemembered)
{
    const std::string song = "C       G        Am      F\r\nWhen I find myself in times of trouble\r\n";
    Start({QString::fromStdString(WriteSong("let.crd", song).string())});
    CTransposeKeyDlg& keys = app->KeyDlg();
    ASSERT_NE(KeepColumnsBox(*app), nullptr);
    EXPECT_EQ(KeepColumnsBox(*app)->text(), QStringLiteral("Keep chords above their words"));
    EXPECT_FALSE(KeepColumnsBox(*app)->isChecked());
    EXPECT_FALSE(keys.KeepColumns());

    // Off: the rest of the line moves with every name that changes length.
    keys.ItemAs<QLineEdit>(IDC_SEMITONES)->setText(QStringLiteral("1"));
    keys.OnSemitonesKillFocus();
    keys.ItemAs<QPushButton>(IDC_TRANSPOSE)->click();
    EXPECT_EQ(View()->GetWindowText(),
              "C#       G#        Bbm      F#\r\nWhen I find myself in times of trouble\r\n");
    Command(ID_EDIT_UNDO); // a transposition is no edit Undo takes back
    EXPECT_EQ(View()->GetWindowText(), TransposeText(song, 1));

    // Ticked: the chords stay above their syllables, and the choice outlives the program.
    KeepColumnsBox(*app)->click();
    EXPECT_TRUE(keys.KeepColumns());
    std::string stored;
    EXPECT_TRUE(GetRegistryString(kSongViewKey, kKeepColumnsSetting, stored));
    EXPECT_EQ(stored, "1");
    Command(ID_TRANSPOSE_SONG);
    EXPECT_EQ(View()->GetWindowText(),
              TransposeKeepingColumns(TransposeText(song, 1), 1, LineEnds::CrLf)); // the key dialog's 1 again
    answers.assign(4, platform::IDNO);
    app.reset();
    std::filesystem::current_path(Env().Root());

    Start({QString::fromStdString(WriteSong("let.crd", song).string())});
    EXPECT_TRUE(app->KeyDlg().KeepColumns());
    EXPECT_TRUE(KeepColumnsBox(*app)->isChecked());
    app->KeyDlg().ItemAs<QLineEdit>(IDC_SEMITONES)->setText(QStringLiteral("1"));
    app->KeyDlg().OnSemitonesKillFocus();
    Command(ID_TRANSPOSE_SONG);
    EXPECT_EQ(View()->GetWindowText(),
              "C#      G#       Bbm     F#\r\nWhen I find myself in times of trouble\r\n");
    KeepColumnsBox(*app)->click(); // and off again, remembered too
    EXPECT_TRUE(GetRegistryString(kSongViewKey, kKeepColumnsSetting, stored));
    EXPECT_EQ(stored, "0");
}

// A file keeps its own line ends through a transposition, an edit and a save: line feeds stay
// line feeds; CR LF and mixed files take CR LF from the transposition, as they always did.
TEST_F(ShellTest, AFileKeepsItsLineEndsThroughTranspositionEditAndSave)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::string saved;
    };
    const Case cases[] = {
        {"lf.crd", "G  D\nA man said\n", "Tempo : 96 bpm\nA  E\nB man said\nmore\n"},
        {"crlf.crd", "G  D\r\nA man said\r\n", "Tempo : 96 bpm\r\nA  E\r\nB man said\r\nmore\r\n"},
        {"mixed.crd", "G  D\r\nA man said\n", "Tempo : 96 bpm\r\nA  E\r\nB man said\r\nmore\r\n"},
    };
    Start();
    for (const Case& c : cases) {
        const std::filesystem::path file = WriteSong(c.name, c.file);
        CVorlanView* view = Open(file);
        ASSERT_NE(view, nullptr) << c.name;
        app->KeyDlg().ItemAs<QLineEdit>(IDC_SEMITONES)->setText(QStringLiteral("2"));
        app->KeyDlg().OnSemitonesKillFocus();
        Command(ID_TRANSPOSE_SONG);
        // The audio panel's line, then a line typed at the end.
        view->SetSel(0, 0);
        app->InsertIntoActiveSong("Tempo : 96 bpm");
        QTextCursor end(view->document());
        end.movePosition(QTextCursor::End);
        view->setTextCursor(end);
        QTest::keyClicks(view, QStringLiteral("more"));
        QTest::keyClick(view, Qt::Key_Return);
        Idle();
        Command(ID_FILE_SAVE);
        EXPECT_EQ(ReadFileBytes(file), c.saved) << c.name;
        Command(ID_FILE_CLOSE);
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(ShellTest, ChordNumbersShowTheSongInNumbersWithoutChangingIt)
{
    const std::string song =
        "{key: G}\r\nG       C/E     D7\r\nAmazing grace, how sweet\r\n[Em]the sound\r\n";
    Start({QString::fromStdString(WriteSong("grace.crd", song).string())});
    CVorlanView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(Frame().QueryCommand(ID_CHORD_NUMBERS).Checked());
    EXPECT_TRUE(Frame().QueryCommand(ID_NASHVILLE_NUMBERS).Checked());
    EXPECT_FALSE(Frame().QueryCommand(ID_ROMAN_NUMERALS).Checked());

    Command(ID_CHORD_NUMBERS);
    Idle();
    EXPECT_TRUE(Frame().QueryCommand(ID_CHORD_NUMBERS).Checked());
    CChordNumbersView* numbers = view->NumbersView();
    ASSERT_NE(numbers, nullptr);
    EXPECT_TRUE(numbers->isVisible());
    EXPECT_EQ(numbers->toPlainText().toStdString(),
              "{key: G}\n1       4/6     57\nAmazing grace, how sweet\n[6m]the sound\n");
    EXPECT_EQ(view->GetWindowText(), song);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(view->isReadOnly()); // nobody types into a text the numbers hide

    // The player's chord is the number's: the G above the words, then C/E (the key line's G
    // names the key, no chord to play).
    view->SelectFirstChord(true);
    view->SelectNextChord(true);
    Idle();
    EXPECT_EQ(numbers->textCursor().selectedText(), QStringLiteral("4/6"));

    Command(ID_ROMAN_NUMERALS);
    EXPECT_TRUE(Frame().QueryCommand(ID_ROMAN_NUMERALS).Checked());
    EXPECT_FALSE(Frame().QueryCommand(ID_NASHVILLE_NUMBERS).Checked());
    EXPECT_EQ(numbers->toPlainText().toStdString(),
              "{key: G}\nI       IV/6    V7\nAmazing grace, how sweet\n[vi]the sound\n");
    std::string stored;
    EXPECT_TRUE(GetRegistryString(kSongViewKey, kNumberStyleSetting, stored));
    EXPECT_EQ(stored, "Roman");

    // A transposition shows in the numbers at once: they follow the key line, which moves too.
    // (The key dialog's box is off: D/F# pushes E7 on.)
    app->KeyDlg().ItemAs<QLineEdit>(IDC_SEMITONES)->setText(QStringLiteral("2"));
    app->KeyDlg().OnSemitonesKillFocus();
    Command(ID_TRANSPOSE_SONG);
    EXPECT_EQ(numbers->toPlainText().toStdString(),
              "{key: A}\nI       IV/6     V7\nAmazing grace, how sweet\n[vi]the sound\n");

    Command(ID_CHORD_NUMBERS);
    Idle();
    EXPECT_FALSE(numbers->isVisible());
    EXPECT_FALSE(view->isReadOnly());
    EXPECT_FALSE(Frame().QueryCommand(ID_CHORD_NUMBERS).Checked());
}

TEST_F(ShellTest, WriteChordNumbersIsOneEditThatUndoTakesBack)
{
    const std::string song = "C  F  G  Am\nLa la la la\n";
    Start({QString::fromStdString(WriteSong("la.crd", song).string())});
    CVorlanView* view = View();
    ASSERT_NE(view, nullptr);
    Command(ID_WRITE_CHORD_NUMBERS);
    Idle();
    EXPECT_EQ(view->GetWindowText(), "1  4  5  6m\nLa la la la\n");
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(ChordsUsed().empty());
    Command(ID_EDIT_UNDO);
    Idle();
    EXPECT_EQ(view->GetWindowText(), song);
    EXPECT_EQ(ChordsUsed(), (std::vector<std::string>{"Am", "C", "F", "G"}));

    SetChordNumberStyle(NumberStyle::Roman);
    Command(ID_WRITE_CHORD_NUMBERS);
    EXPECT_EQ(view->GetWindowText(), "I  IV V  vi\nLa la la la\n");
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ReadFileBytes(Env().Root() / "songs" / "la.crd"), "I  IV V  vi\nLa la la la\n");
}

} // namespace
} // namespace fw::test
