#include "win_app.h"

#include "doc_template.h"
#include "document.h"
#include "frames.h"
#include "platform/registry_functions.h"
#include "printing.h"
#include "recent_documents.h"
#include "standard_ids.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace fw::platform {
namespace {

WinApp*& TheApp()
{
    static WinApp* app = nullptr;
    return app;
}

FileNamePrompt& Prompt()
{
    static FileNamePrompt prompt;
    return prompt;
}

QColor& Background()
{
    static QColor color;
    return color;
}

QColor& Foreground()
{
    static QColor color;
    return color;
}

constexpr std::size_t kMaxPathBytes = 4096;

// Schedules the idle refresh after the events that can change a command's state.
class IdleFilter : public QObject
{
public:
    explicit IdleFilter(WinApp& app) : m_app(app) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::FocusIn:
        case QEvent::WindowActivate:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Clipboard:
        case QEvent::MetaCall:
            m_app.ScheduleIdle();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    WinApp& m_app;
};

} // namespace

void SetFileNamePrompt(FileNamePrompt prompt)
{
    Prompt() = std::move(prompt);
}

WinApp::WinApp()
{
    TheApp() = this;
    m_idleTimer = new QTimer;
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(0);
    QObject::connect(m_idleTimer, &QTimer::timeout, m_idleTimer, [this] { OnIdle(); });
    m_idleFilter = std::make_unique<IdleFilter>(*this);
    qApp->installEventFilter(m_idleFilter.get());

    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { RunPrintSetupDialog(MainFrame()); });
    OnCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](int id) {
        const int index = id - ID_FILE_MRU_FILE1;
        if (index >= m_recentFiles.size())
            return;
        const QString path = m_recentFiles[index];
        if (OpenDocumentFile(path) == nullptr)
            RemoveFromRecentFileList(static_cast<int>(m_recentFiles.indexOf(path)));
    });
}

WinApp::~WinApp()
{
    qApp->removeEventFilter(m_idleFilter.get());
    // Documents go before the frame that shows them.
    CloseAllDocuments();
    m_templates.clear();
    m_mainFrame.reset();
    delete m_idleTimer;
    if (TheApp() == this)
        TheApp() = nullptr;
}

WinApp* WinApp::Current()
{
    return TheApp();
}

int WinApp::Run(const QStringList& arguments)
{
    m_arguments = arguments;
    // The program ends when its main frame closes (EndProgram), as the class library's programs
    // do, not when Qt finds no window of its kind left on the screen: a tool window is not the
    // program, and the main frame may be minimised.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    // A quit asked for during the start-up ends the program before its event loop runs.
    if (m_quitPosted)
        EndProgram();
    m_running = true;
    const int code = m_ending ? 0 : QApplication::exec();
    m_running = false;
    const int exit = ExitInstance();
    return exit != 0 ? exit : code;
}

void WinApp::PostQuit()
{
    m_quitPosted = true;
    // Before the event loop runs (a modal window's loop may run the call), Run ends the program.
    QMetaObject::invokeMethod(
        m_idleTimer,
        [this] {
            if (m_running)
                EndProgram();
        },
        Qt::QueuedConnection);
}

void WinApp::EndProgram()
{
    if (m_ending)
        return;
    OnEndProgram();
    CloseAllDocuments();
    m_ending = true;
    // Qt's own quit asks every top-level window to close and gives up at the first that refuses
    // or stays visible; the tool windows refuse (closing one only hides it), so the program would
    // run on without its main frame. Here each goes, whatever it answers.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != m_mainFrame.get())
            windows.emplace_back(window);
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->isVisible())
            window->close();
        if (window)
            window->hide();
    }
    // Gone already when its closing ends the program, not when a posted quit does.
    if (m_mainFrame)
        m_mainFrame->hide();
    // Ends every event loop, a modal one inside the program's too. Without the program's loop
    // (a test driving the windows) there is no loop to end.
    if (m_running)
        QCoreApplication::exit(0);
}

void WinApp::SetMainFrame(std::unique_ptr<MdiFrame> frame)
{
    m_mainFrame = std::move(frame);
}

void WinApp::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate)
{
    m_templates.push_back(std::move(docTemplate));
}

void WinApp::LoadStdProfileSettings(int count, const std::string& registryKey)
{
    m_recentCount = count;
    m_recentKey = registryKey;
    m_recentFiles.clear();
    RegistryKey key;
    if (RegOpenKey(registryKey, key) != 0)
        return;
    for (int i = 1; i <= count; ++i) {
        std::string value;
        if (RegQueryValue(key, "File" + std::to_string(i), value, kMaxPathBytes) == 0 && !value.empty())
            m_recentFiles.append(QString::fromStdString(value));
    }
    RegCloseKey(key);
}

void WinApp::SaveRecentFiles() const
{
    if (m_recentKey.empty())
        return;
    RegistryKey key;
    if (RegCreateKey(m_recentKey, key) != 0)
        return;
    for (int i = 0; i < m_recentCount; ++i) {
        const std::string name = "File" + std::to_string(i + 1);
        if (i < m_recentFiles.size())
            RegSetValue(key, name, m_recentFiles[i].toStdString());
        else
            RegDeleteValue(key, name);
    }
    RegCloseKey(key);
}

void WinApp::AddToRecentFileList(const QString& path)
{
    // The desktop's list too, which file dialogs and launchers show.
    AddToDesktopRecentFiles(path);
    if (m_recentCount <= 0 || path.isEmpty())
        return;
    const QString full = QFileInfo(path).absoluteFilePath();
    m_recentFiles.removeAll(full);
    m_recentFiles.prepend(full);
    while (m_recentFiles.size() > m_recentCount)
        m_recentFiles.removeLast();
    SaveRecentFiles();
}

void WinApp::RemoveFromRecentFileList(int index)
{
    if (index < 0 || index >= m_recentFiles.size())
        return;
    m_recentFiles.removeAt(index);
    SaveRecentFiles();
}

bool WinApp::ProcessShellCommand(const QStringList& arguments)
{
    QStringList files;
    for (const QString& a : arguments)
        if (!a.isEmpty())
            files.append(a);
    if (files.isEmpty()) {
        OnFileNew();
        return FirstTemplate() != nullptr && !FirstTemplate()->Documents().empty();
    }
    // Each file in a window of its own; one that cannot be opened has said so and the others
    // still open. The start fails only when none did.
    bool anyOpened = false;
    for (const QString& file : files)
        anyOpened = OpenDocumentFile(file) != nullptr || anyOpened;
    return anyOpened;
}

Document* WinApp::OpenDocumentFile(const QString& path)
{
    DocTemplate* t = FirstTemplate();
    return t != nullptr ? t->OpenDocumentFile(path) : nullptr;
}

void WinApp::OnFileNew()
{
    if (DocTemplate* t = FirstTemplate())
        t->OpenDocumentFile(QString());
}

void WinApp::OnDropFiles(const QStringList& files)
{
    for (const QString& file : files)
        OpenDocumentFile(file);
    if (m_mainFrame) {
        m_mainFrame->activateWindow();
        m_mainFrame->raise();
    }
}

QStringList DroppedFiles(const QMimeData* mime)
{
    QStringList files;
    if (mime == nullptr || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url.toLocalFile());
    return files;
}

void WinApp::OnFileOpen()
{
    const QString path = PromptForFileName(MainFrame(), QStringLiteral("Open"), QString(), false);
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

QString WinApp::PromptForFileName(QWidget* parent, const QString& title, const QString& suggestion, bool save)
{
    if (Prompt())
        return Prompt()(save, suggestion);
    // Every file is a song: the dialogs offer all files.
    const QString filter = QStringLiteral("All Files (*)");
    if (save)
        return QFileDialog::getSaveFileName(parent, title, suggestion, filter);
    return QFileDialog::getOpenFileName(parent, title, QDir::currentPath(), filter);
}

bool WinApp::SaveAllModified()
{
    for (const auto& t : m_templates)
        if (!t->SaveAllModified())
            return false;
    return true;
}

void WinApp::CloseAllDocuments()
{
    for (const auto& t : m_templates)
        t->CloseAllDocuments();
}

void WinApp::OnAppExit()
{
    if (m_mainFrame)
        m_mainFrame->close();
}

void WinApp::ScheduleIdle()
{
    if (!m_idleTimer->isActive())
        m_idleTimer->start();
}

void WinApp::OnIdle()
{
    if (m_mainFrame)
        m_mainFrame->UpdateCommandUI();
}

void WinApp::SetDialogColors(const QColor& background, const QColor& text)
{
    Background() = background;
    Foreground() = text;
}

QColor WinApp::DialogBackground()
{
    return Background();
}

QColor WinApp::DialogText()
{
    return Foreground();
}

} // namespace fw::platform
