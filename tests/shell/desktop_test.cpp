#include "platform/contrast_logic.h"
#include "platform/window/recent_documents.h"
#include "shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <glib.h>

// How the program meets the desktop around it: files dropped from a file manager, files a later
// start hands over, the desktop's recent-files list and the mark of an unsaved song in the title.
namespace fw::test {
namespace {

class DesktopTest : public ShellTest
{
protected:
    // A drop as a file manager makes it (file URLs with their text), or a drop of text.
    static std::unique_ptr<QMimeData> Files(const std::vector<std::filesystem::path>& files)
    {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const auto& file : files)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        mime->setUrls(urls);
        return mime;
    }

    static bool Drop(QWidget* target, const QMimeData& mime)
    {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    std::vector<QString> Titles()
    {
        std::vector<QString> titles;
        for (platform::ChildFrame* child : Frame().Children())
            titles.push_back(child->windowTitle());
        std::sort(titles.begin(), titles.end());
        return titles;
    }
};

// Files dropped on a song or on the main window open each in a song window; the song they were
// dropped on keeps its text. Text dropped on a song is inserted as before.
TEST_F(DesktopTest, DroppedFilesOpenAsSongsAndDroppedTextIsInserted)
{
    Start({QString::fromStdString(WriteSong("host.crd", "G C D\r\n").string())});
    CVorlanView* host = View();
    ASSERT_NE(host, nullptr);
    const auto a = WriteSong("a.crd", "Am F\r\n");
    const auto b = WriteSong("b c.crd", "Bm G\r\n");
    ASSERT_TRUE(Drop(host->viewport(), *Files({a, b})));
    Idle();
    EXPECT_EQ(Titles(), (std::vector<QString>{"a.crd", "b c.crd", "host.crd"}));
    EXPECT_EQ(host->GetWindowText(), "G C D\r\n");
    EXPECT_FALSE(host->GetDocument()->IsModified());

    // With no song window, on the main window itself.
    answers.assign(8, platform::IDNO);
    app->CloseAllDocuments();
    Idle();
    ASSERT_TRUE(Frame().Children().empty());
    const auto d = WriteSong("d.crd", "D A\r\n");
    ASSERT_TRUE(Drop(&Frame(), *Files({d})));
    Idle();
    EXPECT_EQ(Titles(), std::vector<QString>{"d.crd"});

    QMimeData text;
    text.setText(QStringLiteral("Em "));
    View()->SetSel(0, 0);
    ASSERT_TRUE(Drop(View()->viewport(), text));
    Idle();
    EXPECT_NE(View()->GetWindowText().find("Em"), std::string::npos) << View()->GetWindowText();
    EXPECT_NE(View()->GetWindowText().find("D A"), std::string::npos) << View()->GetWindowText();
    EXPECT_EQ(Titles(), std::vector<QString>{"*d.crd"});
}

// Files a later start hands over open in song windows of their own, as the start's own files
// do; those that came while the start was still running wait for it.
TEST_F(DesktopTest, FilesHandedOverByALaterStartOpen)
{
    UseFileSynthesizer();
    app = std::make_unique<CVorlanApp>();
    app->SetArguments({QString::fromStdString(WriteSong("first.crd", "G\r\n").string())});
    const auto early = WriteSong("early.crd", "C\r\n");
    app->OnFilesHandedOver({QString::fromStdString(early.string())});
    ASSERT_TRUE(app->InitInstance());
    Idle();
    EXPECT_EQ(Titles(), (std::vector<QString>{"early.crd", "first.crd"}));
    app->OnFilesHandedOver({QString::fromStdString(WriteSong("later.crd", "D\r\n").string()),
                            QString::fromStdString(early.string())});
    Idle();
    EXPECT_EQ(Titles(), (std::vector<QString>{"early.crd", "first.crd", "later.crd"}));
    EXPECT_EQ(Frame().ActiveChild()->windowTitle(), QStringLiteral("early.crd"));
}

// A program started beside a running one keeps the log the running one writes.
TEST_F(DesktopTest, AProgramBesideARunningOneKeepsItsLog)
{
    WriteFileBytes(Env().DataFolder() / "FRW.log", "the running program's entry\n");
    UseFileSynthesizer();
    app = std::make_unique<CVorlanApp>();
    app->SetKeepLog(true);
    ASSERT_TRUE(app->InitInstance());
    const std::string log = ReadFileBytes(Env().DataFolder() / "FRW.log");
    EXPECT_EQ(log.rfind("the running program's entry\n", 0), 0u) << log;
    EXPECT_NE(log.find("Fretwise Started"), std::string::npos) << log;
}

// Opened and saved songs go to the desktop's list of recently used files, with their type and
// the program, and the entries of other programs stay.
TEST_F(DesktopTest, OpenedAndSavedSongsJoinTheDesktopsRecentFiles)
{
    const std::filesystem::path list = Env().Root() / "data" / "recently-used.xbel";
    ASSERT_EQ(platform::DesktopRecentFilesList().toStdString(), list.string());
    // Another program's entry, written by GLib as a GTK program writes it.
    {
        std::filesystem::create_directories(list.parent_path());
        GBookmarkFile* other = g_bookmark_file_new();
        g_bookmark_file_set_mime_type(other, "file:///home/u/letter.odt",
                                      "application/vnd.oasis.opendocument.text");
        g_bookmark_file_add_application(other, "file:///home/u/letter.odt", "Writer", "'writer %u'");
        ASSERT_TRUE(g_bookmark_file_to_file(other, list.c_str(), nullptr));
        g_bookmark_file_free(other);
    }
    const auto song = WriteSong("wild world.crd", "Am D G\r\n");
    Start({QString::fromStdString(song.string())});
    saveAsName = (Env().Root() / "songs" / "saved.txt").string();
    Command(platform::ID_FILE_SAVE_AS);

    GBookmarkFile* bookmarks = g_bookmark_file_new();
    ASSERT_TRUE(g_bookmark_file_load_from_file(bookmarks, list.c_str(), nullptr));
    for (const auto& [file, type] : std::vector<std::pair<std::filesystem::path, std::string>>{
             {song, "text/x-chordpro"}, {Env().Root() / "songs" / "saved.txt", "text/plain"}}) {
        gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
        EXPECT_TRUE(g_bookmark_file_has_item(bookmarks, uri)) << uri;
        gchar* mime = g_bookmark_file_get_mime_type(bookmarks, uri, nullptr);
        // Without the chord type installed, a .crd file is plain text to the desktop.
        if (mime != nullptr && type == "text/x-chordpro")
            EXPECT_TRUE(std::string(mime) == type || std::string(mime) == "text/plain") << mime;
        else
            EXPECT_EQ(mime ? std::string(mime) : std::string(), type);
        // The program by its name (Fretwise; the test program's here).
        EXPECT_TRUE(g_bookmark_file_has_application(
            bookmarks, uri, QGuiApplication::applicationDisplayName().toUtf8().constData(), nullptr))
            << uri;
        g_free(mime);
        g_free(uri);
    }
    EXPECT_TRUE(g_bookmark_file_has_item(bookmarks, "file:///home/u/letter.odt"));
    EXPECT_TRUE(g_bookmark_file_has_application(bookmarks, "file:///home/u/letter.odt", "Writer", nullptr));
    g_bookmark_file_free(bookmarks);
}

// A list the program cannot read is not replaced by one of its own.
TEST_F(DesktopTest, AnUnreadableRecentFilesListIsLeftAlone)
{
    const std::filesystem::path list = Env().Root() / "data" / "recently-used.xbel";
    WriteFileBytes(list, "<xbel><bookmark");
    Start({QString::fromStdString(WriteSong("a.crd", "Am\r\n").string())});
    EXPECT_EQ(ReadFileBytes(list), "<xbel><bookmark");
}

// A song with unsaved changes shows a "*" before its name, in its window's title and in the main
// window's; saving takes it away.
TEST_F(DesktopTest, TheTitleMarksASongWithUnsavedChanges)
{
    const auto song = WriteSong("mark.crd", "G C\r\n");
    Start({QString::fromStdString(song.string())});
    const QString base = QStringLiteral("Fretwise Version 3.01 (Off-Line)");
    EXPECT_EQ(Frame().windowTitle(), base + QStringLiteral(" - [mark.crd]"));
    View()->SetSel(0, 0);
    View()->ReplaceSel("D ");
    Idle();
    EXPECT_EQ(Frame().ActiveChild()->windowTitle(), QStringLiteral("*mark.crd"));
    EXPECT_EQ(Frame().windowTitle(), base + QStringLiteral(" - [*mark.crd]"));
    Command(platform::ID_WINDOW_NEW);
    Idle();
    EXPECT_EQ(Frame().ActiveChild()->windowTitle(), QStringLiteral("*mark.crd:2"));
    Command(platform::ID_FILE_SAVE);
    Idle();
    EXPECT_EQ(Frame().ActiveChild()->windowTitle(), QStringLiteral("mark.crd:2"));
    EXPECT_EQ(Frame().windowTitle(), base + QStringLiteral(" - [mark.crd:2]"));
    EXPECT_EQ(ReadFileBytes(song), "D G C\r\n");
}

} // namespace
} // namespace fw::test

namespace fw::test {
namespace {

// Help > User Guide (F1) opens the installed guide in the browser, or the build folder's copy
// beside a program that is not installed; without either it says where the guide would be.
TEST_F(DesktopTest, HelpUserGuideOpensTheGuideBesideTheProgram)
{
    const std::filesystem::path prefix = Env().Root() / "usr";
    platform::SetProgramFileForTests(prefix / "bin" / "fretwise");
    Start();
    // In the menus with a song window and without one.
    ASSERT_FALSE(Frame().Actions(res::ID_HELP_USER_GUIDE).empty());
    for (QAction* action : Frame().Actions(res::ID_HELP_USER_GUIDE)) {
        EXPECT_EQ(action->toolTip(), QStringLiteral("User Guide"));
        EXPECT_EQ(action->text(), QStringLiteral("&User Guide\tF1"));
    }

    EXPECT_TRUE(Command(res::ID_HELP_USER_GUIDE));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "The user guide is not installed (it would be " +
                            (prefix / "share" / "doc" / "fretwise" / "user-guide.html").string() + ").");

    const std::filesystem::path built = prefix / "docs" / "user-guide" / "user-guide.html";
    WriteFileBytes(built, "<html></html>");
    EXPECT_TRUE(Command(res::ID_HELP_USER_GUIDE));
    const std::filesystem::path installed = prefix / "share" / "doc" / "fretwise" / "user-guide.html";
    WriteFileBytes(installed, "<html></html>");
    QTest::keyClick(View(), Qt::Key_F1);
    Idle();
    EXPECT_EQ(opened, (std::vector<std::string>{"file://" + built.string(), "file://" + installed.string()}));
    platform::SetProgramFileForTests({});
}

// The player's toolbar buttons tell what they do, as every other button does.
TEST_F(DesktopTest, ThePlayersButtonsHaveTooltipsAndStatusTexts)
{
    Start();
    for (const auto& [id, tip] : std::vector<std::pair<int, const char*>>{
             {res::ID_RESET, "Reset"}, {res::ID_PAUSE, "Pause"}, {res::ID_PLAY, "Play"}}) {
        const std::vector<QAction*> actions = Frame().Actions(id);
        ASSERT_EQ(actions.size(), 1u) << id;
        EXPECT_EQ(actions.front()->toolTip(), QString::fromUtf8(tip));
        EXPECT_FALSE(actions.front()->statusTip().isEmpty()) << id;
    }
}

} // namespace
} // namespace fw::test

namespace fw::test {
namespace {

// A dark desktop (colours of a common dark theme, whose highlight does not read well with its own
// highlight text, and whose inactive selection melts into the background).
QPalette DarkDesktop()
{
    QPalette dark;
    const QColor window(49, 54, 59), text(252, 252, 252), base(35, 38, 41), highlight(61, 174, 233);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Base, base);
        dark.setColor(group, QPalette::AlternateBase, window);
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::Button, window);
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::Highlight, highlight);
        dark.setColor(group, QPalette::HighlightedText, text);
        dark.setColor(group, QPalette::ToolTipBase, window);
        dark.setColor(group, QPalette::ToolTipText, text);
    }
    dark.setColor(QPalette::Inactive, QPalette::Highlight, QColor(51, 56, 61));
    return dark;
}

double Contrast(const QColor& a, const QColor& b)
{
    return platform::ContrastRatio({a.red(), a.green(), a.blue()}, {b.red(), b.green(), b.blue()});
}

// The share of an icon's drawn pixels that stand out from the background by an icon's contrast.
double VisibleShare(const QIcon& icon, const QColor& background)
{
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    int visible = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            ++drawn;
            visible += Contrast(c, background) >= platform::kIconContrast ? 1 : 0;
        }
    return drawn == 0 ? 0.0 : static_cast<double>(visible) / drawn;
}

class DarkDesktopTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        m_saved = QApplication::palette();
        QApplication::setPalette(DarkDesktop());
    }
    void TearDown() override
    {
        DesktopTest::TearDown();
        QApplication::setPalette(m_saved);
    }

    static void Save(QWidget& window, const char* name)
    {
        QDir().mkpath(QStringLiteral(FW_SCREENSHOT_DIR));
        window.grab().save(QStringLiteral(FW_SCREENSHOT_DIR "/%1.png").arg(QString::fromUtf8(name)));
    }

private:
    QPalette m_saved;
};

// On a dark desktop the tool windows are dark with readable text, the song's text and its chord
// highlight read well in an active and an inactive window, and every toolbar picture stands out.
TEST_F(DarkDesktopTest, ToolWindowsTextChordHighlightAndIconsReadWell)
{
    Start(
        {QString::fromStdString(WriteSong("dark.crd", "G     C      D\r\nDown by the river\r\n").string())});
    const QColor window = QApplication::palette().color(QPalette::Window);
    for (QWidget* tool : std::vector<QWidget*>{&app->ChordsUsedDlg(), &app->KeyDlg(), &app->AudioPanel(),
                                               &app->MidiDeviceDlg(), &app->SearchDlg()}) {
        const QPalette p = tool->palette();
        EXPECT_EQ(p.color(QPalette::Window), window) << tool->windowTitle().toStdString();
        EXPECT_GE(Contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)), platform::kTextContrast)
            << tool->windowTitle().toStdString();
        EXPECT_GE(Contrast(p.color(QPalette::Text), p.color(QPalette::Base)), platform::kTextContrast);
    }

    CVorlanView* view = View();
    ASSERT_NE(view, nullptr);
    const QPalette song = view->palette();
    EXPECT_GE(Contrast(song.color(QPalette::Text), song.color(QPalette::Base)), platform::kTextContrast);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_GE(
            Contrast(song.color(group, QPalette::HighlightedText), song.color(group, QPalette::Highlight)),
            platform::kTextContrast)
            << group;
        EXPECT_GE(Contrast(song.color(group, QPalette::Highlight), song.color(group, QPalette::Base)), 2.0)
            << group;
    }

    for (QAction* action : Frame().ToolBar()->actions()) {
        if (action->isSeparator())
            continue;
        EXPECT_GE(VisibleShare(action->icon(), window), 0.25) << action->toolTip().toStdString();
    }

    // To look at: the main window with the chord selected, and the tool windows.
    Command(res::ID_NEXT_CHORD);
    Frame().resize(900, 500);
    Save(Frame(), "main-window");
    app->ChordsUsedDlg().show();
    Save(app->ChordsUsedDlg(), "chords-used");
    app->AudioPanel().show();
    Save(app->AudioPanel(), "audio-control-panel");
    Save(app->KeyDlg(), "key-dialog");
}

// On a light desktop the tool windows keep the program's own beige with black text.
TEST_F(DesktopTest, OnALightDesktopTheToolWindowsKeepTheirBeige)
{
    Start();
    EXPECT_EQ(app->ChordsUsedDlg().palette().color(QPalette::Window), QColor(244, 244, 222));
    EXPECT_EQ(app->ChordsUsedDlg().palette().color(QPalette::WindowText), QColor(Qt::black));
}

} // namespace
} // namespace fw::test
