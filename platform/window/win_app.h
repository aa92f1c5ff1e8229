#pragma once

#include "command_target.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class QTimer;
class QWidget;

namespace fw::platform {

class DocTemplate;
class Document;
class MdiFrame;

// The application object of the document/view framework: its document templates, the main
// frame, the recent-file list kept in the settings store, the standard file commands and the
// idle refresh of every command's state. The QApplication must exist before it.
class WinApp : public CommandTarget
{
public:
    WinApp();
    ~WinApp() override;
    WinApp(const WinApp&) = delete;
    WinApp& operator=(const WinApp&) = delete;

    // The one application object, or null.
    static WinApp* Current();

    // The program's start-up; false ends the program.
    virtual bool InitInstance() = 0;
    // The program's end, after the event loop; its result is the exit code.
    virtual int ExitInstance() { return 0; }
    // The first step of EndProgram.
    virtual void OnEndProgram() {}
    // Runs the start-up with these arguments (without the program name), then the event loop.
    int Run(const QStringList& arguments);
    const QStringList& Arguments() const { return m_arguments; }
    void SetArguments(QStringList arguments) { m_arguments = std::move(arguments); }

    // Asks the event loop to end once it runs: the program ends after its start-up.
    void PostQuit();
    bool QuitPosted() const { return m_quitPosted; }

    // Ends the program: once the main frame's close has passed the save prompts, or for a posted
    // quit. OnEndProgram runs first, while every window is still as the user left it; then the
    // documents close, every other top-level window closes (one that refuses, as a tool window
    // does, is hidden) and the event loop of Run ends, with any modal loop running inside it.
    // Nothing cancels it.
    void EndProgram();
    // From EndProgram on: windows that otherwise only hide when closed let themselves be closed.
    bool Ending() const { return m_ending; }

    MdiFrame* MainFrame() const { return m_mainFrame.get(); }
    void SetMainFrame(std::unique_ptr<MdiFrame> frame);
    void AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    DocTemplate* FirstTemplate() const { return m_templates.empty() ? nullptr : m_templates.front().get(); }

    // The recent-file list of `count` entries, kept as values "File1" ... under `registryKey`.
    void LoadStdProfileSettings(int count, const std::string& registryKey);
    const QStringList& RecentFiles() const { return m_recentFiles; }
    void AddToRecentFileList(const QString& path);
    void RemoveFromRecentFileList(int index);

    // The standard command line: no argument makes a new document, every file name opens in a
    // document of its own; false when nothing could be opened.
    bool ProcessShellCommand(const QStringList& arguments);
    Document* OpenDocumentFile(const QString& path);

    void OnFileNew();
    void OnFileOpen();
    // Files dropped on the main frame or a song window: each opens in a document of its own (an
    // open one is activated), then the main frame is activated.
    void OnDropFiles(const QStringList& files);
    void OnAppExit();
    bool SaveAllModified();
    void CloseAllDocuments();

    // A file name from the file dialog (or from the test seam); empty when cancelled.
    QString PromptForFileName(QWidget* parent, const QString& title, const QString& suggestion, bool save);

    // The idle refresh: runs once the event loop has no more events to handle.
    void ScheduleIdle();
    virtual void OnIdle();

    // The colours of every dialog made from a template from now on.
    static void SetDialogColors(const QColor& background, const QColor& text);
    static QColor DialogBackground();
    static QColor DialogText();

private:
    void SaveRecentFiles() const;

    QStringList m_arguments;
    std::vector<std::unique_ptr<DocTemplate>> m_templates;
    std::unique_ptr<MdiFrame> m_mainFrame;
    QStringList m_recentFiles;
    int m_recentCount = 0;
    std::string m_recentKey;
    std::unique_ptr<QObject> m_idleFilter;
    QTimer* m_idleTimer = nullptr;
    bool m_quitPosted = false;
    bool m_running = false;
    bool m_ending = false;
};

// The local files a drag from a file manager carries (file URLs), in its order; empty for a drag
// of text or of anything else.
QStringList DroppedFiles(const QMimeData* mime);

// Tests answer the file dialogs: while set, PromptForFileName returns this function's answer.
using FileNamePrompt = std::function<QString(bool save, const QString& suggestion)>;
void SetFileNamePrompt(FileNamePrompt prompt);

} // namespace fw::platform
