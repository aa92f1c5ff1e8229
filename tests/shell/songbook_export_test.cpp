#include "shell/songbook_export.h"
#include "shell_fixture.h"

#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

namespace fw::test {
namespace {

using namespace fw::res;

std::string PdfText(const std::filesystem::path& pdf, int first = 1, int last = 0)
{
    QProcess text;
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
    if (last > 0)
        args << QStringLiteral("-l") << QString::number(last);
    args << QString::fromStdString(pdf.string()) << QStringLiteral("-");
    text.start(QStringLiteral("pdftotext"), args);
    if (!text.waitForFinished())
        return {};
    return text.readAllStandardOutput().toStdString();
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
    Command(ID_EXPORT_PDF);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Cannot export: cannot write", 0), 0u) << asked[0];
    // Cancelled: nothing.
    asked.clear();
    saveAsName.clear();
    Command(ID_EXPORT_PDF);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ShellTest, ExportSongbookMakesTheBookOfTheChosenSongsInTheirOrder)
{
    WriteSong("b.crd", "Second Song\r\nC\r\nla\r\n");
    WriteSong("a.crd", "First Song\r\nG\r\nla\r\n");
    const std::filesystem::path third = WriteSong("more/c.crd", "Third Song\r\nD\r\nla\r\n");
    Start();
    const std::filesystem::path pdf = Env().Root() / "book";
    saveAsName = pdf.string();
    CSongbookDlg::SetChooseHandler([&](bool folder) {
        return folder ? QStringList{QString::fromStdString((Env().Root() / "songs").string())}
                      : QStringList{QString::fromStdString(third.string())};
    });
    CSongbookDlg::SetRunHandler([](CSongbookDlg& dialog) {
        // The folder's songs in name order, then the chosen one, then the last moved to the top.
        dialog.findChild<QPushButton*>(QString::number(IDC_SONGBOOK_ADD_FOLDER))->click();
        dialog.findChild<QPushButton*>(QString::number(IDC_SONGBOOK_ADD_SONGS))->click();
        EXPECT_EQ(dialog.Songs().size(), 3);
        dialog.findChild<QListWidget*>(QString::number(IDC_SONGBOOK_SONGS))->setCurrentRow(2);
        dialog.findChild<QPushButton*>(QString::number(IDC_SONGBOOK_UP))->click();
        dialog.findChild<QPushButton*>(QString::number(IDC_SONGBOOK_UP))->click();
        return true;
    });
    Command(ID_EXPORT_SONGBOOK);
    CSongbookDlg::SetChooseHandler({});
    CSongbookDlg::SetRunHandler({});
    EXPECT_TRUE(asked.empty());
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
    CSongbookDlg::SetRunHandler([](CSongbookDlg&) { return false; });
    Command(ID_EXPORT_SONGBOOK);
    CSongbookDlg::SetRunHandler({});
    EXPECT_FALSE(std::filesystem::exists(Env().Root() / "book.pdf"));
}

} // namespace
} // namespace fw::test
