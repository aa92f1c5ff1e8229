/*
 * Tests the window layer against real Qt widgets, from the bytes of a file up to a small program
 * with frames, templates and documents. Text goes from file bytes through the decoder into an
 * EditView, which answers with UTF-8 for the engine and with the original bytes for saving.
 * Message boxes are replaced by a callback that records their text, so failures can be checked
 * without a user. That callback and the flag that makes loading fail are shared by the whole
 * process, so tests that set them put them back. Widgets need the QApplication first, which is why
 * the tests call QtApplication() before building any.
 */
#include "platform/qt_application.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "platform/window/dialog.h"
#include "platform/window/doc_template.h"
#include "platform/window/document.h"
#include "platform/window/edit_view.h"
#include "platform/window/engine_text.h"
#include "platform/window/file_io.h"
#include "platform/window/frames.h"
#include "platform/window/message_box.h"
#include "platform/window/standard_ids.h"
#include "platform/window/text_model.h"
#include "platform/window/win_app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fw::platform {
namespace {

using test::QtApplication;

// One row of the table below. The texts are std::string because some hold NUL bytes; such a row
// must give its length, as a plain literal would end at the first NUL.
struct TextCase
{
    const char* name;
    std::string bytes;
    FileEncoding encoding;
    std::string engineText; // the engine's form
};

class TextModelTest : public testing::TestWithParam<TextCase>
{};

// Takes the bytes through the free functions first and then through a view, so a failure tells
// whether the conversion or the editor lost something.
TEST_P(TextModelTest, FileBytesComeBackUnchangedAndTheEngineSeesUtf8)
{
    const TextCase& c = GetParam();
    const QByteArray bytes(c.bytes.data(), static_cast<qsizetype>(c.bytes.size()));
    const DecodedText decoded = DecodeFileText(bytes);
    EXPECT_EQ(decoded.encoding, c.encoding);
    // EncodeFileText reports here the encoding it really wrote, which can differ from the one
    // asked for when the text does not fit.
    FileEncoding used;
    EXPECT_EQ(EncodeFileText(decoded.text, decoded.lineEnds, decoded.encoding, &used), bytes);
    EXPECT_EQ(used, c.encoding);

    QtApplication();
    EditView view;
    view.LoadFile(bytes);
    EXPECT_EQ(view.GetWindowText(), c.engineText);
    EXPECT_EQ(view.FileBytes(), bytes);
}

// Bytes that are not valid UTF-8 are read as Windows-1252: 0x93 becomes U+201C, which the engine
// sees as E2 80 9C. The five bytes that code page leaves undefined become the control characters
// of the same number, so 0x81 turns into C2 81 and can be written back. C0 AF is an overlong form,
// which UTF-8 forbids, so it too falls back.
INSTANTIATE_TEST_SUITE_P(
    Files, TextModelTest,
    testing::Values(TextCase{"empty", "", FileEncoding::Utf8, ""},
                    TextCase{"crlf", "G D\r\nAmazing\r\n", FileEncoding::Utf8, "G D\r\nAmazing\r\n"},
                    TextCase{"lf", "G D\nAmazing\n", FileEncoding::Utf8, "G D\nAmazing\n"},
                    TextCase{"mixed", "a\r\nb\nc\rd", FileEncoding::Utf8, "a\r\nb\nc\rd"},
                    TextCase{"utf8 accents", "Am\nCaf\xc3\xa9 \xe2\x82\xac", FileEncoding::Utf8,
                             "Am\nCaf\xc3\xa9 \xe2\x82\xac"},
                    TextCase{"bom and nbsp",
                             "\xef\xbb\xbfG\xc2\xa0"
                             "C\n",
                             FileEncoding::Utf8,
                             "\xef\xbb\xbfG\xc2\xa0"
                             "C\n"},
                    TextCase{"emoji", "G \xf0\x9f\x8e\xb8 C", FileEncoding::Utf8, "G \xf0\x9f\x8e\xb8 C"},
                    TextCase{"windows-1252", "Caf\xe9 G\r\n\x93quoted\x94\r\n", FileEncoding::Windows1252,
                             "Caf\xc3\xa9 G\r\n\xe2\x80\x9cquoted\xe2\x80\x9d\r\n"},
                    TextCase{"undefined 1252 bytes", "x\x81\x8d\x8f\x90\x9dy", FileEncoding::Windows1252,
                             "x\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9dy"},
                    TextCase{"overlong is not utf8", "\xc0\xafG", FileEncoding::Windows1252,
                             "\xc3\x80\xc2\xafG"},
                    // The editor starts a line at a paragraph separator and keeps line separators,
                    // NEL and NUL inside a line; every one of them comes back as it was.
                    TextCase{"separators nel and nul",
                             std::string("G\xe2\x80\xa9"
                                         "C\xe2\x80\xa8"
                                         "D\xc2\x85"
                                         "E\0F\r\nAm\xe2\x80\xa9\xe2\x80\xa9",
                                         24),
                             FileEncoding::Utf8,
                             std::string("G\xe2\x80\xa9"
                                         "C\xe2\x80\xa8"
                                         "D\xc2\x85"
                                         "E\0F\r\nAm\xe2\x80\xa9\xe2\x80\xa9",
                                         24)},
                    TextCase{"lone carriage returns", "G\rC\r\rD\r", FileEncoding::Utf8, "G\rC\r\rD\r"},
                    TextCase{"nul in windows-1252", std::string("Caf\xe9\0\r\x85", 7),
                             FileEncoding::Windows1252, std::string("Caf\xc3\xa9\0\r\xe2\x80\xa6", 10)}),
    [](const auto& info) {
        // GoogleTest accepts just letters, digits and underscores in a parameter name, so "utf8
        // accents" becomes "utf8_accents". Names must still differ after the replacement.
        std::string name = info.param.name;
        // The cast matters when changing this loop: isalnum is undefined for negative values,
        // which a signed char can hold.
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(TextModel, TextThatWindows1252CannotHoldIsSavedAsUtf8)
{
    // A lone E9 is not valid UTF-8, so this decodes as Windows-1252 and the encoder is later asked
    // for that same encoding.
    const DecodedText decoded = DecodeFileText(QByteArray("Caf\xe9"));
    FileEncoding used;
    const QByteArray out =
        EncodeFileText(decoded.text + QChar(0x0142), decoded.lineEnds, decoded.encoding, &used);
    // U+0142 has no Windows-1252 byte, so the whole text changes encoding rather than losing the
    // letter. The é that came in as one byte, E9, goes out as C3 A9.
    EXPECT_EQ(used, FileEncoding::Utf8);
    EXPECT_EQ(out, QByteArray("Caf\xc3\xa9\xc5\x82"));
}

TEST(EditView, ByteOffsetsMapToEditorPositionsAndBack)
{
    QtApplication();
    EditView view;
    // "é" is two bytes, "🎸" four bytes and two editor positions, CR LF two bytes and one position.
    view.LoadFile(QByteArray("\xc3\xa9 G\r\n\xf0\x9f\x8e\xb8 Am\nC"));
    // The bytes lie like this: é 0-1, space 2, G 3, CR LF 4-5, the emoji 6-9, space 10, Am 11-12,
    // LF 13, C 14. In editor positions G is 2, its line end 3, the emoji 4-5, the space 6, Am 7-8,
    // the line end 9 and C 10.
    const std::string& text = view.GetWindowText();
    const std::size_t g = text.find('G');
    const std::size_t am = text.find("Am");
    const std::size_t c = text.rfind('C');
    EXPECT_EQ(view.PositionOfByte(g), 2);
    EXPECT_EQ(view.PositionOfByte(am), 4 + 3);
    EXPECT_EQ(view.PositionOfByte(c), 10);
    // These offsets all start a character or end the text, which is what makes the way back exact.
    // The end, byte 15, is a valid offset too.
    for (std::size_t offset : {g, am, c, std::size_t(0), text.size()})
        EXPECT_EQ(view.ByteOfPosition(view.PositionOfByte(offset)), offset);
    // Inside a character or a line end: back to its start.
    EXPECT_EQ(view.PositionOfByte(1), 0);
    // Byte g + 2 is the LF of the CR LF pair. The pair is one editor position, so the answer is
    // the position of the line end, 3.
    EXPECT_EQ(view.PositionOfByte(g + 2), 3);

    // SetSel and GetSel speak in byte offsets of the engine's text, while the cursor beneath works
    // in editor positions; both directions of the conversion are used here.
    view.SetSel(am, am + 2);
    EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("Am"));
    std::size_t start = 0, end = 0;
    view.GetSel(start, end);
    EXPECT_EQ(start, am);
    EXPECT_EQ(end, am + 2);
}

TEST(EditView, ReplaceSelIsOneUndoableEditThatKeepsEachLinesEnd)
{
    QtApplication();
    // Counts change notices through the virtual hook, so an edit made of several steps that
    // notified more than once would show up as a number above 1.
    struct Counting : EditView
    {
        int changes = 0;
        void OnEditChange() override { ++changes; }
    } view;
    const QByteArray file("G D\nline two\n");
    view.LoadFile(file);
    EXPECT_EQ(view.changes, 0); // loading is not a change
    // "G D\n" is four bytes, so offset 4 is the start of the second line and the empty selection
    // makes the replacement a pure insertion.
    view.SetSel(4, 4);
    view.ReplaceSel("Tempo : 96\r\n");
    EXPECT_EQ(view.changes, 1);
    // The inserted line keeps its CR LF though its neighbours end in LF: line ends belong to
    // single lines, not to the file as a whole.
    EXPECT_EQ(view.GetWindowText(), "G D\nTempo : 96\r\nline two\n");
    // One undo must take back the whole insertion, including its line end, or the saved bytes
    // would differ from the file.
    view.undo();
    EXPECT_EQ(view.GetWindowText(), "G D\nline two\n");
    EXPECT_EQ(view.FileBytes(), file);
}

TEST(EditView, LoneCarriageReturnsReadAsCrLfAndSaveBackAsTheyWere)
{
    QtApplication();
    EditView view;
    const QByteArray file("G\rC\r\nD\n");
    view.LoadFile(file);
    // The lone CR, the CR LF and the LF each end a line, and the last LF leaves an empty fourth
    // block after it.
    EXPECT_EQ(view.document()->blockCount(), 4);
    // Changes what the engine reads, not what is saved: the first line now ends in two bytes for
    // the engine, while FileBytes still gives its single CR.
    view.CompleteLoneCarriageReturns();
    EXPECT_EQ(view.GetWindowText(), "G\r\nC\r\nD\n");
    EXPECT_EQ(view.PositionOfByte(3), 2); // C, after a carriage return that reads as two bytes
    EXPECT_EQ(view.FileBytes(), file);
    // Completing the line ends must not enter the undo history, or the user could undo something
    // they never did.
    EXPECT_TRUE(view.document()->isUndoAvailable() == false);
}

// The engine's text and its line table as a rebuild from the document gives them.
void ExpectKeptTextMatchesTheDocument(const EditView& view, const std::string& step)
{
    // The text is looked up by document, not by view, which lets views that share a document share
    // the kept text as well.
    const EngineText& text = EngineText::Of(*view.document());
    // The text kept up to date edit by edit is compared with one built afresh. The line table is
    // then checked on its own, because right bytes do not prove right line starts.
    ASSERT_EQ(text.Bytes(), text.BuildFromDocument()) << step;
    const auto& lines = text.Lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(view.document()->blockCount())) << step;
    // Running byte offset at which the next line must start: the UTF-8 sizes of the lines before
    // it plus their line ends.
    std::size_t byte = 0;
    std::size_t i = 0;
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next(), ++i) {
        const QString line = b.text();
        ASSERT_EQ(lines[i].position, b.position()) << step << ", line " << i;
        ASSERT_EQ(lines[i].length, line.size()) << step << ", line " << i;
        ASSERT_EQ(lines[i].byteStart, byte) << step << ", line " << i;
        // A line counts as ASCII when it has no UTF-16 unit of 0x80 or above. An empty line counts
        // as ASCII, since nothing in it says otherwise.
        bool ascii = true;
        for (QChar c : line)
            ascii = ascii && c.unicode() < 0x80;
        ASSERT_EQ(lines[i].ascii, ascii) << step << ", line " << i;
        byte += static_cast<std::size_t>(line.toUtf8().size());
        // The last block has no line end after it. For the others the block's user state tells
        // which end the line has, and so how many bytes to add.
        if (b.next().isValid())
            byte += std::string_view(text.EngineLineEnd(b.userState())).size();
    }
    ASSERT_EQ(byte, text.Bytes().size()) << step;
}

// Runs 400 random edits and compares the kept text with a full rebuild after every one, so a
// failure names the first step that went wrong.
TEST(EditView, TheEngineTextFollowsEveryEditLineByLine)
{
    QtApplication();
    EditView view;
    EditView second; // a further window on the same text
    // Starts with every kind of line end and separator the edits must cope with, besides
    // characters of two and four bytes and an empty line.
    view.LoadFile(
        QByteArray("Am\r\nCaf\xc3\xa9 G\nD\rE\xe2\x80\xa9\xf0\x9f\x8e\xb8 F\xe2\x80\xa8x\r\n\r\nlast"));
    second.ShareTextOf(view);
    const std::vector<QString> pieces{QStringLiteral("x"),
                                      QStringLiteral("Bb7 "),
                                      QStringLiteral("\n"),
                                      QStringLiteral("one\ntwo\n"),
                                      QString::fromUtf8("\xc3\xa9t\xc3\xa9"),
                                      QString::fromUtf8("\xf0\x9f\x8e\xb8"),
                                      QString(QChar(0x2029)),
                                      QString::fromUtf8("a\xe2\x80\xa8"
                                                        "b"),
                                      QString(QChar(0)),
                                      QStringLiteral("\t\t")};
    const std::vector<std::string> engineTexts{"Tempo : 96\r\n", "C\rD", "\n", "G\xc3\xa9\r\nA\nB", "@", ""};
    // The seed is fixed, so a failing step comes back on the next run. Adding or removing a call
    // to random() shifts all the edits after it.
    std::mt19937 random(4242);
    for (int step = 0; step < 400; ++step) {
        QTextDocument& doc = *view.document();
        // Qt counts the final paragraph separator as a character, which a cursor cannot pass;
        // without the subtraction the last position would be out of range.
        const int length = doc.characterCount() - 1;
        // Gives 0 up to and including length, so edits also happen at the very end. It counts
        // UTF-16 units and may land between the two halves of an emoji.
        const auto anywhere = [&] { return static_cast<int>(random() % static_cast<unsigned>(length + 1)); };
        QTextCursor cursor(&doc);
        std::string what;
        switch (random() % 9) {
        case 0:
        case 1:
            cursor.setPosition(anywhere());
            cursor.insertText(pieces[random() % pieces.size()]);
            what = "insert";
            break;
        case 2: {
            const int from = anywhere();
            cursor.setPosition(from);
            // Deletes up to 11 positions, cut off at the end of the text. A span of zero is
            // allowed and leaves the text alone, and a longer one may join lines.
            cursor.setPosition(std::min(length, from + static_cast<int>(random() % 12)),
                               QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            what = "delete";
            break;
        }
        case 3: {
            const int from = anywhere();
            QTextCursor selection(&doc);
            selection.setPosition(from);
            selection.setPosition(std::min(length, from + static_cast<int>(random() % 6)),
                                  QTextCursor::KeepAnchor);
            view.setTextCursor(selection);
            // Works through the view's own selection, unlike the cursor edits, and with engine
            // text: among the choices are a lone CR, mixed line ends and the empty string, which
            // just deletes.
            view.ReplaceSel(engineTexts[random() % engineTexts.size()], random() % 2 == 0);
            what = "replace the selection";
            break;
        }
        case 4:
            view.undo();
            what = "undo";
            break;
        case 5:
            view.redo();
            what = "redo";
            break;
        case 6:
            // Both views edit one document, so this undoes whatever was done last, even if it came
            // in through the first view.
            second.undo();
            what = "undo in the second window";
            break;
        case 7:
            // Replacing or completing the whole text is kept rare, about one in twenty of this
            // branch each, so that long runs of small edits build up between them.
            if (random() % 20 == 0) {
                view.SetWindowText("G\r\nC\nD\rE");
                what = "set the text";
            } else if (random() % 20 == 0) {
                view.CompleteLoneCarriageReturns();
                what = "complete lone carriage returns";
            } else {
                cursor.setPosition(anywhere());
                cursor.insertBlock();
                what = "new line";
            }
            break;
        default:
            cursor.setPosition(anywhere());
            cursor.deletePreviousChar();
            what = "backspace";
            break;
        }
        ExpectKeptTextMatchesTheDocument(view, "step " + std::to_string(step) + ", " + what);
        // The second view was never edited directly except by undo, so equal text shows that
        // changes reach it through the shared document.
        ASSERT_EQ(second.GetWindowText(), view.GetWindowText());
    }
}

// A child process saves over and over while the parent kills it at a random moment, then looks at
// what is on disk.
TEST(FileIo, AKilledSaveLeavesTheOldFileOrTheNewOneWhole)
{
    test::TestEnvironment env;
    const std::filesystem::path file = env.Root() / "song.crd";
    // Both contents are 1 MiB, so a save takes long enough to be hit midway. Different letters
    // expose a mix of the two, and a cut file shows in its size.
    const QByteArray first(1 << 20, 'a');
    const QByteArray second(1 << 20, 'b');
    test::WriteFileBytes(file, std::string(first.constData(), first.size()));
    std::mt19937 random(12345);
    for (int round = 0; round < 12; ++round) {
        // The pipe tells the parent that the child has finished a first save. Without it the kill
        // could come before any saving began, and the round would prove nothing.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // The child must not get back into the test runner, so its branch loops for ever and ends
        // with the SIGKILL below.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            bool announced = false;
            for (int i = 0;; ++i) {
                // The even turns write the b's and the odd ones the a's, so each save replaces a
                // file with different content.
                WriteFileAtomically(QString::fromStdString(file.string()), i % 2 ? first : second);
                if (!announced) {
                    (void)!::write(ready[1], "x", 1);
                    announced = true;
                }
            }
        }
        ::close(ready[1]);
        char byte;
        // The parent has closed its own writing end by now, so if the child died early this read
        // would return 0 and fail instead of waiting for ever.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1); // at least one save has completed
        ::close(ready[0]);
        ::usleep(std::uniform_int_distribution<int>(0, 20000)(random));
        ::kill(child, SIGKILL);
        // Waiting for the child to be gone comes before reading, so that no write can still be
        // under way when the file is compared.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string bytes = test::ReadFileBytes(file);
        const bool whole = bytes == std::string(first.constData(), first.size()) ||
                           bytes == std::string(second.constData(), second.size());
        EXPECT_TRUE(whole) << "round " << round << ": " << bytes.size() << " bytes";
    }
}

TEST(FileIo, ASaveIntoAMissingFolderFailsAndReportsIt)
{
    test::TestEnvironment env;
    // The folder "no" is never made, so the save has nowhere to go and must return false rather
    // than create it.
    EXPECT_FALSE(WriteFileAtomically(QString::fromStdString((env.Root() / "no" / "song.crd").string()), "x"));
}

TEST(Dialog, RefusedIntegersKeepTheLastValueAndSayWhy)
{
    QtApplication();
    std::vector<std::string> asked;
    // Stands in for the box on the screen, which would wait for a click. It refers to the local
    // vector, so the test takes it away again at the end.
    SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
        asked.push_back(r.text);
        return IDOK;
    });
    SetMessageBoxCaption("Fretwise III");
    DialogTemplate t{1,
                     "Test",
                     "MS Sans Serif",
                     8,
                     100,
                     40,
                     0,
                     {ControlTemplate{ControlKind::Edit, 1000, "", 10, 10, 30, 14, 0, 0}}};
    // One exchange function serves both directions: Create() fills the field from value, and
    // UpdateData(true) reads the field back into it.
    struct Fields : Dialog
    {
        using Dialog::Dialog;
        int value = 3;
        int ranged = 5;
        bool useRange = false;
        void DoDataExchange(DataExchange& dx) override
        {
            // Both branches use control 1000, so one edit field can test the plain and the ranged
            // integer in turn.
            if (useRange)
                dx.IntRange(1000, ranged, 1, 32);
            else
                dx.Int(1000, value);
        }
    } dialog(t);
    ASSERT_TRUE(dialog.Create());
    auto* edit = dialog.ItemAs<QLineEdit>(1000);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("3"));
    // 8-point text: dialog units are a quarter of the average character width across.
    EXPECT_GT(edit->width(), 30);

    struct Case
    {
        const char* text;
        bool accepted;
        int value;
    };
    // The rows depend on their order: the refused ones expect -5 because the first row stored it.
    // Spaces around the number and a plus sign are accepted, while 99999999999 is refused as too
    // large for an int.
    for (const Case& c : {Case{" -5 ", true, -5}, Case{"abc", false, -5}, Case{"12x", false, -5},
                          Case{"", false, -5}, Case{"99999999999", false, -5}, Case{"+7", true, 7}}) {
        asked.clear();
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(dialog.UpdateData(true), c.accepted) << c.text;
        EXPECT_EQ(dialog.value, c.value) << c.text;
        EXPECT_EQ(asked, c.accepted ? std::vector<std::string>{}
                                    : std::vector<std::string>{"Please enter an integer."})
            << c.text;
    }
    dialog.useRange = true;
    asked.clear();
    // 40 is a proper integer but lies outside 1 to 32, so the message names the limits and ranged
    // keeps its 5.
    edit->setText(QStringLiteral("40"));
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.ranged, 5);
    EXPECT_EQ(asked, std::vector<std::string>{"Please enter an integer between 1 and 32."});
    SetMessageBoxAnswerer({});
}

// Enter in a field presses the default button as a click would, and so never while the button
// is disabled.
TEST(Dialog, EnterPressesTheDefaultButtonOnlyWhileItIsEnabled)
{
    QtApplication();
    DialogTemplate t{3,
                     "Test",
                     "MS Sans Serif",
                     8,
                     120,
                     40,
                     0,
                     {Control(ControlKind::Edit, 1000, "", 10, 10, 40, 14),
                      Control(ControlKind::DefaultButton, 1001, "Go", 60, 10, 40, 14)}};
    struct Form : Dialog
    {
        using Dialog::Dialog;
        int pressed = 0;
        // The handler is added after the base class has done its own set-up, and is tied to the
        // button's id, 1001.
        bool OnInitDialog() override
        {
            Dialog::OnInitDialog();
            OnCommand(1001, [this] { ++pressed; });
            return true;
        }
    } dialog(t);
    ASSERT_TRUE(dialog.Create());
    // sendEvent delivers the key to the field before it returns, so the counter can be checked at
    // once without running the event loop.
    auto enter = [&dialog] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog.Item(1000), &press);
    };
    enter();
    EXPECT_EQ(dialog.pressed, 1);
    dialog.Item(1001)->setEnabled(false);
    enter();
    EXPECT_EQ(dialog.pressed, 1);
    dialog.Item(1001)->setEnabled(true);
    enter();
    EXPECT_EQ(dialog.pressed, 2);
}

// A sorted list box filled in one go and then added to: one order, ignoring case, then by case,
// and every entry shown whole, however wide.
TEST(Dialog, SortedListsKeepOneOrderAndShowEveryEntryWhole)
{
    QtApplication();
    DialogTemplate t{
        2,
        "List",
        "MS Sans Serif",
        8,
        100,
        100,
        0,
        {ControlTemplate{ControlKind::ListBox, 1003, "", 10, 10, 60, 80, kSorted | kVScroll, 0}}};
    Dialog dialog(t);
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    auto* list = dialog.ItemAs<QListWidget>(1003);
    ASSERT_NE(list, nullptr);
    // Added one by one, the widget sorts them.
    for (const char* text : {"b", "a", "A"})
        dialog.AddListString(1003, QString::fromUtf8(text));
    ASSERT_EQ(list->count(), 3);
    // Letters are compared without case first, which puts both a's before b; the tie between them
    // goes to the capital.
    EXPECT_EQ(list->item(0)->text() + list->item(1)->text() + list->item(2)->text(), QStringLiteral("Aab"));
    const QString wide = QStringLiteral("Cmaj7sus4add9add11add13/G#");
    // Replaces the three entries from before instead of adding to them: six here and two more
    // below make the eight expected.
    dialog.SetListStrings(1003, {QStringLiteral("b"), QStringLiteral("A"), wide, QStringLiteral("a"),
                                 QStringLiteral("Bb"), QStringLiteral("_x")});
    dialog.AddListString(1003, QStringLiteral("B"));
    dialog.AddListString(1003, QStringLiteral("a"));
    // Lets Qt carry out the pending layout, since the item rectangles measured below depend on it.
    QCoreApplication::processEvents();
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    // The underscore comes before the letters, as its code 0x5F is below that of a small a, 0x61,
    // though above that of a capital Z, 0x5A.
    EXPECT_EQ(shown, (QStringList{"_x", "A", "a", "a", "B", "b", "Bb", wide}));
    const int wideRow = static_cast<int>(shown.indexOf(wide));
    EXPECT_GE(list->visualItemRect(list->item(wideRow)).width(), list->fontMetrics().horizontalAdvance(wide));

    // Filled in one go again, the widest entry still gets its room.
    dialog.SetListStrings(1003, {QStringLiteral("C"), wide, QStringLiteral("G")});
    QCoreApplication::processEvents();
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("C"));
    EXPECT_GE(list->visualItemRect(list->item(1)).width(), list->fontMetrics().horizontalAdvance(wide));
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0); // wider than the box: it scrolls
    const QString wider = wide + QStringLiteral("add15add17");
    dialog.SetListStrings(1003, {QStringLiteral("E"), wider});
    QCoreApplication::processEvents();
    // Row 0 is the wide entry, not "E", because the list sorts what it is given and C comes before
    // E.
    EXPECT_GE(list->visualItemRect(list->item(0)).width(), list->fontMetrics().horizontalAdvance(wider));
}

// A document of the framework's own, kept by the frame's text, that can be told to run out of
// memory while loading.
class PlainDocument : public Document
{
public:
    // Static because the template makes the document inside the open call, so a test has no object
    // to set a flag on beforehand.
    static inline bool s_failLoading = false;
    bool LoadContents(const QByteArray& bytes) override
    {
        if (s_failLoading)
            throw std::bad_alloc();
        // Needs a view to be attached already, so the framework has to create the window before it
        // loads the contents.
        FirstView()->LoadFile(bytes);
        return true;
    }
    QByteArray StoreContents() const override { return FirstView()->FileBytes(); }
};

constexpr int kRunsOutOfMemory = 40001;

// The program: one document type, one command that runs out of memory the first time.
class PlainApp : public WinApp
{
public:
    PlainApp()
    {
        SetMainFrame(std::make_unique<MdiFrame>());
        // The template gets three factories, for document, frame and view. The document comes as a
        // unique_ptr, the two widgets as plain pointers for the framework to take over.
        AddDocTemplate(std::make_unique<DocTemplate>(
            1, QStringLiteral("\nPlain\nPlain"), [] { return std::make_unique<PlainDocument>(); },
            [] { return new ChildFrame; }, [] { return new EditView; }));
        OnCommand(kRunsOutOfMemory, [this] {
            // Counts before it throws, so the second run gets past the test and the counter shows
            // both attempts.
            if (++runs == 1)
                throw std::bad_alloc();
        });
    }
    bool InitInstance() override { return true; }
    int runs = 0;
};

class DocumentOpenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QtApplication();
        SetMessageBoxAnswerer([this](const MessageBoxRequest& request) {
            asked.push_back(request.text);
            return IDOK;
        });
        // The flag outlives the fixture object, so it is cleared both before and after each test.
        PlainDocument::s_failLoading = false;
    }
    void TearDown() override
    {
        PlainDocument::s_failLoading = false;
        SetMessageBoxAnswerer({});
    }
    // A song with unsaved changes in a window of its own, which must outlive every failure.
    Document* UnsavedSong(PlainApp& app)
    {
        // An empty name opens a new document rather than a file.
        Document* song = app.OpenDocumentFile(QString());
        song->FirstView()->setPlainText(QStringLiteral("G C D unsaved"));
        song->SetModifiedFlag(true);
        return song;
    }

    test::TestEnvironment env;
    std::vector<std::string> asked;
};

TEST_F(DocumentOpenTest, OnlyRegularFilesOfASensibleSizeOpenAndNothingWaitsForAWriter)
{
    PlainApp app;
    Document* song = UnsavedSong(app);
    const std::filesystem::path fifo = env.Root() / "fifo.crd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path huge = env.Root() / "huge.crd";
    // Creates the empty file that resize_file then needs to exist.
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, kMaxDocumentBytes + 1); // sparse: no disk, no time
    // A plain open of a FIFO for reading waits until someone writes, and /dev/zero has no end, so
    // both would hang a careless loader. The rest are a file one byte over the limit, a folder and
    // a missing file.
    for (const std::filesystem::path& refused :
         {fifo, huge, std::filesystem::path("/dev/zero"), env.Root(), env.Root() / "absent.crd"}) {
        asked.clear();
        EXPECT_EQ(app.OpenDocumentFile(QString::fromStdString(refused.string())), nullptr) << refused;
        EXPECT_EQ(asked, std::vector<std::string>{Document::kFailedToOpen}) << refused;
        ASSERT_EQ(app.FirstTemplate()->Documents(), std::vector<Document*>{song}) << refused;
        EXPECT_TRUE(song->IsModified());
    }
    // An ordinary file still opens.
    const std::filesystem::path edge = env.Root() / "edge.crd";
    test::WriteFileBytes(edge, "Am C");
    // Grows the four bytes to 4096, the rest reading as NULs, and such a file is still accepted.
    std::filesystem::resize_file(edge, 4096);
    EXPECT_NE(app.OpenDocumentFile(QString::fromStdString(edge.string())), nullptr);
}

TEST_F(DocumentOpenTest, RunningOutOfMemoryIsReportedAndTheOtherSongsStay)
{
    PlainApp app;
    Document* song = UnsavedSong(app);
    const std::filesystem::path file = env.Root() / "song.crd";
    test::WriteFileBytes(file, "C G Am F");

    PlainDocument::s_failLoading = true;
    EXPECT_EQ(app.OpenDocumentFile(QString::fromStdString(file.string())), nullptr);
    EXPECT_EQ(asked, std::vector<std::string>{CommandTarget::kOutOfMemory});
    EXPECT_EQ(app.FirstTemplate()->Documents(), std::vector<Document*>{song});
    // The one child window is the unsaved song's; the window made for the failed load must be gone
    // as well.
    EXPECT_EQ(app.MainFrame()->Children().size(), 1u);
    EXPECT_EQ(song->FirstView()->toPlainText(), QStringLiteral("G C D unsaved"));

    // A command that runs out of memory says so; the program and its songs carry on.
    asked.clear();
    // Returns true although the handler threw: the exception is caught on the way and turned into
    // the message.
    EXPECT_TRUE(app.MainFrame()->ExecuteCommand(kRunsOutOfMemory));
    EXPECT_EQ(asked, std::vector<std::string>{CommandTarget::kOutOfMemory});
    EXPECT_TRUE(app.MainFrame()->ExecuteCommand(kRunsOutOfMemory));
    EXPECT_EQ(app.runs, 2);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(song->IsModified());

    PlainDocument::s_failLoading = false;
    EXPECT_NE(app.OpenDocumentFile(QString::fromStdString(file.string())), nullptr);
}

// The command line as a file manager gives it: every file opens in a window of its own, one that
// cannot be opened says so without keeping the others shut.
TEST_F(DocumentOpenTest, EveryFileOnTheCommandLineOpensInAWindowOfItsOwn)
{
    PlainApp app;
    const std::filesystem::path first = env.Root() / "first.crd";
    const std::filesystem::path second = env.Root() / "second song.chopro";
    test::WriteFileBytes(first, "C G Am F");
    test::WriteFileBytes(second, "{title: Two}\n[D]Two");
    const QString absent = QString::fromStdString((env.Root() / "absent.crd").string());
    // The empty argument is skipped without a message, so just the missing file is reported, and
    // the two good ones open in the order given.
    ASSERT_TRUE(app.ProcessShellCommand({QString::fromStdString(first.string()), QString(), absent,
                                         QString::fromStdString(second.string())}));
    EXPECT_EQ(asked, std::vector<std::string>{Document::kFailedToOpen});
    const std::vector<Document*> songs = app.FirstTemplate()->Documents();
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0]->FirstView()->toPlainText(), QStringLiteral("C G Am F"));
    EXPECT_EQ(songs[1]->FirstView()->toPlainText(), QStringLiteral("{title: Two}\n[D]Two"));
    EXPECT_EQ(app.MainFrame()->Children().size(), 2u);
}

TEST_F(DocumentOpenTest, ACommandLineOfFilesThatAllFailEndsTheStartAndNoneMakesANewSong)
{
    PlainApp app;
    // False tells the caller to give up the start, since files were asked for and none opened. An
    // empty list is different: it opens one new song.
    EXPECT_FALSE(app.ProcessShellCommand({QString::fromStdString((env.Root() / "absent.crd").string())}));
    EXPECT_TRUE(app.FirstTemplate()->Documents().empty());
    EXPECT_TRUE(app.ProcessShellCommand({}));
    EXPECT_EQ(app.FirstTemplate()->Documents().size(), 1u);
}

// A text from outside (a server's message) is shown as it stands, never as markup or a link.
TEST(MessageBox, ShowsItsTextAsPlainText)
{
    test::QtApplication();
    // With no callback set, a real QMessageBox appears, and that is what this test has to look at.
    SetMessageBoxAnswerer({});
    // Starts at the wrong value, so the check below fails if the timer never found a box.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    // Must be queued before MessageBox is called, because that call returns only when the box
    // closes. The timer fires in the box's own event loop, reads it and accepts it.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            shown = box->text();
            box->accept();
        }
    });
    EXPECT_EQ(MessageBox("<b>Hello</b> <a href=\"http://x.invalid\">there</a>"), IDOK);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QStringLiteral("<b>Hello</b> <a href=\"http://x.invalid\">there</a>"));
}

} // namespace
} // namespace fw::platform

// Fontconfig keeps caches of its own for the whole process, which the leak checker reports.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker finds this function by its exact C name, hence extern "C" outside the
    // namespaces.
    return "leak:libfontconfig.so\n";
}
