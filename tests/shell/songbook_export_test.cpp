/*
 * Drives the program's PDF exports offscreen and checks the files they leave behind. Each test
 * writes songs to disk, starts the program, puts the save path in saveAsName and sends an export
 * command; the messages the program shows gather in asked. The PDF is then read back through
 * pdftotext for its words, or pdftoppm for its look, so both tools must be on the path. The
 * songbook window is driven by static handlers on CSongbookDlg, which outlast a test and so have
 * to be set back to empty once used.
 */
#include "diagram/chord_diagram_dlg.h"
#include "shell/songbook_export.h"
#include "shell_fixture.h"
#include "songbook/songbook_writer.h"

#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

namespace fw::test {
namespace {

using namespace fw::res;

// Pages count from 1, and a last of 0 leaves out -l, so the text runs to the end of the document.
// If pdftotext can't start or doesn't finish in time the result is empty. A check that some words
// are absent would then pass too, so pair it with one for words that must be there.
std::string PdfText(const std::filesystem::path& pdf, int first = 1, int last = 0)
{
    QProcess text;
    // -layout keeps words that share a row on the page in one line of text, which lets a test look
    // for a whole chord row such as "G C D Em".
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
    if (last > 0)
        args << QStringLiteral("-l") << QString::number(last);
    // The final "-" sends the text to standard output, where it is read below, instead of to a
    // file.
    args << QString::fromStdString(pdf.string()) << QStringLiteral("-");
    text.start(QStringLiteral("pdftotext"), args);
    if (!text.waitForFinished())
        return {};
    return text.readAllStandardOutput().toStdString();
}

// The first page of a PDF rendered to a picture.
QImage FirstPage(const std::filesystem::path& pdf)
{
    QProcess render;
    const std::filesystem::path png = pdf.parent_path() / (pdf.stem().string() + "-page");
    // With -singlefile pdftoppm adds just ".png" to the name it is given, with no page number:
    // flat.pdf gives flat-page.png beside it. At 72 dots per inch one pixel is one PDF point.
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), QString::fromStdString(pdf.string()),
                  QString::fromStdString(png.string())});
    if (!render.waitForFinished() || render.exitCode() != 0)
        return QImage();
    return QImage(QString::fromStdString(png.string() + ".png"));
}

TEST_F(ShellTest, ExportsFollowTheDiagramWindowsTuningAndHandAndTheCapoAdviceSwitch)
{
    // As the chord diagram window was left: Open G, left-handed.
    SetRegistryString(kProductKey, CChordDiagramDlg::kTuningSetting, "Open G");
    // Both settings are stored before Start, so the program comes up with them already in place.
    SetRegistryString(kProductKey, CChordDiagramDlg::kLeftHandedSetting, "1");
    const std::string text = "Flat Song\r\nEb   Ab   Bb   Cm\r\nla la la la\r\n";
    const std::filesystem::path song = WriteSong("flat.crd", text);
    Start({QString::fromStdString(song.string())});

    const std::filesystem::path pdf = Env().Root() / "flat.pdf";
    saveAsName = pdf.string();
    Command(ID_EXPORT_PDF);
    // The streamed asked[0] is evaluated only when the assertion fails, that is when asked has an
    // entry, so the index is never out of range.
    ASSERT_TRUE(asked.empty()) << asked[0];
    const std::string exported = PdfText(pdf);
    EXPECT_NE(exported.find("Tuning: Open G (D G D G B D)"), std::string::npos) << exported;
    EXPECT_EQ(exported.find("(advised)"), std::string::npos) << exported;
    // The same pages as the writer makes of the song in Open G with left-handed diagrams, and not
    // the right-handed ones.
    songbook::BookOptions options;
    // The paper has to be the shared printer's, as the pages are compared pixel by pixel below.
    options.paper = platform::SharedPrinter().pageLayout().pageSize();
    options.tuning = *ParseTuning("Open G");
    options.leftHanded = true;
    const std::vector<songbook::SongSource> songs{{QStringLiteral("flat"), text}};
    QString error;
    const std::filesystem::path left = Env().Root() / "left.pdf";
    ASSERT_TRUE(songbook::WriteSongbook(QString::fromStdString(left.string()), songs, options, error));
    options.leftHanded = false;
    const std::filesystem::path right = Env().Root() / "right.pdf";
    ASSERT_TRUE(songbook::WriteSongbook(QString::fromStdString(right.string()), songs, options, error));
    const QImage page = FirstPage(pdf);
    // Two null images compare equal, so without this check a failed rendering of both files would
    // pass as a match.
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page, FirstPage(left));
    // Shows that the hand really alters the page; otherwise the match above would prove nothing
    // about it.
    EXPECT_NE(page, FirstPage(right));

    // The songbook window's capo advice: off at first, then on, and remembered when exported.
    const std::filesystem::path book = Env().Root() / "book.pdf";
    saveAsName = book.string();
    CSongbookDlg::SetRunHandler([&](CSongbookDlg& dialog) {
        auto* advice = dialog.findChild<QCheckBox*>(QString::number(IDC_SONGBOOK_CAPO_ADVICE));
        EXPECT_NE(advice, nullptr);
        // A fatal ASSERT returns no value and won't compile in a lambda that returns bool, hence
        // the EXPECT with a return of its own.
        if (advice == nullptr)
            return false;
        EXPECT_FALSE(advice->isChecked());
        advice->setChecked(true);
        dialog.AddSongs({QString::fromStdString(song.string())});
        return true;
    });
    Command(ID_EXPORT_SONGBOOK);
    EXPECT_TRUE(asked.empty());
    const std::string advised = PdfText(book);
    EXPECT_NE(advised.find("Tuning: Open G (D G D G B D)"), std::string::npos) << advised;
    // Each chord drops by the capo's 8 semitones: Eb to G, Ab to C, Bb to D, Cm to Em.
    EXPECT_NE(advised.find("Capo 8 (advised): G C D Em"), std::string::npos) << advised;
    std::string value;
    ASSERT_TRUE(GetRegistryString(kProductKey, CSongbookDlg::kCapoAdviceSetting, value));
    EXPECT_EQ(value, "1");

    // The next time it opens as it was left; closed without Export, it remembers nothing new.
    bool checked = false;
    CSongbookDlg::SetRunHandler([&](CSongbookDlg& dialog) {
        checked = dialog.CapoAdvice();
        // The box is unticked before the window closes without Export, so the "1" still stored
        // afterwards shows that the change was dropped.
        dialog.findChild<QCheckBox*>(QString::number(IDC_SONGBOOK_CAPO_ADVICE))->setChecked(false);
        return false;
    });
    Command(ID_EXPORT_SONGBOOK);
    // The handler holds references to this test's locals and must not outlive them.
    CSongbookDlg::SetRunHandler({});
    EXPECT_TRUE(checked);
    ASSERT_TRUE(GetRegistryString(kProductKey, CSongbookDlg::kCapoAdviceSetting, value));
    EXPECT_EQ(value, "1");
}

TEST_F(ShellTest, ExportPdfWritesTheSongAsTheEditorHoldsIt)
{
    const std::filesystem::path song = WriteSong("grace.crd", "Amazing Grace\r\nG    C\r\nwords\r\n");
    Start({QString::fromStdString(song.string())});
    // An edit not yet saved is in the book.
    View()->SetSongText("Amazing Grace\r\nCapo: 2\r\nG    C    D\r\nnew words here\r\n");
    const std::filesystem::path pdf = Env().Root() / "grace.pdf";
    saveAsName = pdf.string();
    Command(ID_EXPORT_PDF);
    EXPECT_TRUE(asked.empty());
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Amazing Grace"), std::string::npos) << text;
    EXPECT_NE(text.find("Capo: 2"), std::string::npos) << text;
    EXPECT_NE(text.find("new words here"), std::string::npos) << text;

    // A file that cannot be written says so.
    saveAsName = (Env().Root() / "no-folder" / "x.pdf").string();
    // The folder no-folder was not created, so the file can't be opened for writing.
    Command(ID_EXPORT_PDF);
    ASSERT_EQ(asked.size(), 1u);
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(asked[0].rfind("Cannot export: cannot write", 0), 0u) << asked[0];
    // Cancelled: nothing.
    asked.clear();
    saveAsName.clear();
    Command(ID_EXPORT_PDF);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ShellTest, ExportSongbookMakesTheBookOfTheChosenSongsInTheirOrder)
{
    // b.crd is written before a.crd, so name order and order of writing differ.
    WriteSong("b.crd", "Second Song\r\nC\r\nla\r\n");
    WriteSong("a.crd", "First Song\r\nG\r\nla\r\n");
    const std::filesystem::path third = WriteSong("more/c.crd", "Third Song\r\nD\r\nla\r\n");
    Start();
    const std::filesystem::path pdf = Env().Root() / "book";
    saveAsName = pdf.string();
    // One handler serves both buttons: the flag tells whether a folder or single songs are being
    // chosen.
    CSongbookDlg::SetChooseHandler([&](bool folder) {
        return folder ? QStringList{QString::fromStdString((Env().Root() / "songs").string())}
                      : QStringList{QString::fromStdString(third.string())};
    });
    CSongbookDlg::SetRunHandler([](CSongbookDlg& dialog) {
        // The folder's songs in name order, then the chosen one, then the last moved to the top.
        dialog.findChild<QPushButton*>(QString::number(IDC_SONGBOOK_ADD_FOLDER))->click();
        dialog.findChild<QPushButton*>(QString::number(IDC_SONGBOOK_ADD_SONGS))->click();
        // c.crd lies in a folder below the chosen one, and a count of three means it is listed
        // just once.
        EXPECT_EQ(dialog.Songs().size(), 3);
        // Rows count from 0, so this is the last song. Two clicks take it from row 2 to 1 to 0,
        // which needs the selection to move along with the song.
        dialog.findChild<QListWidget*>(QString::number(IDC_SONGBOOK_SONGS))->setCurrentRow(2);
        dialog.findChild<QPushButton*>(QString::number(IDC_SONGBOOK_UP))->click();
        dialog.findChild<QPushButton*>(QString::number(IDC_SONGBOOK_UP))->click();
        return true;
    });
    Command(ID_EXPORT_SONGBOOK);
    CSongbookDlg::SetChooseHandler({});
    CSongbookDlg::SetRunHandler({});
    EXPECT_TRUE(asked.empty());
    // The name was given without an extension, yet the book is found as book.pdf. Only page one is
    // read, so the order checked is that of the titles there.
    const std::string contents = PdfText(Env().Root() / "book.pdf", 1, 1);
    const std::size_t third_ = contents.find("Third Song");
    const std::size_t first = contents.find("First Song");
    const std::size_t second = contents.find("Second Song");
    ASSERT_NE(third_, std::string::npos) << contents;
    EXPECT_LT(third_, first);
    EXPECT_LT(first, second);
    EXPECT_NE(contents.find("book"), std::string::npos);

    // A window closed without Export makes nothing.
    std::filesystem::remove(Env().Root() / "book.pdf");
    // The earlier book is deleted first, so a file found afterwards could only come from this run.
    CSongbookDlg::SetRunHandler([](CSongbookDlg&) { return false; });
    Command(ID_EXPORT_SONGBOOK);
    CSongbookDlg::SetRunHandler({});
    EXPECT_FALSE(std::filesystem::exists(Env().Root() / "book.pdf"));
}

} // namespace
} // namespace fw::test
