#pragma once

#include "platform/program_file.h"
#include "platform/qt_application.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "platform/window/doc_template.h"
#include "platform/window/frames.h"
#include "platform/window/message_box.h"
#include "platform/window/printing.h"
#include "platform/window/shell_open.h"
#include "platform/window/standard_ids.h"
#include "platform/window/win_app.h"
#include "resources/resource_ids.h"
#include "shell/vorlan_app.h"
#include "shell/vorlan_doc.h"
#include "shell/vorlan_view.h"
#include "support/settings_store.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// Qt's strings and keys as gtest shows them in a failure.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QKeySequence& key, std::ostream* os)
{
    *os << key.toString().toStdString();
}

namespace fw::test {

// The real program offscreen, with settings and folders of its own, message boxes answered by
// script and web addresses recorded instead of opened.
class ShellTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QtApplication();
        m_oldFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_env.Root());
        platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            asked.push_back(request.text);
            captions.push_back(request.caption);
            if (answers.empty()) {
                // A box nobody expected: answered like a closed box, and the test sees it in `asked`.
                const unsigned buttons = request.type & 0x0F;
                return buttons == platform::MB_YESNO ? platform::IDNO
                       : buttons == platform::MB_OK  ? platform::IDOK
                                                     : platform::IDCANCEL;
            }
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        platform::SetShellOpenHandler([this](const QString& address) {
            opened.push_back(address.toStdString());
            return true;
        });
        platform::SetFileNamePrompt(
            [this](bool, const QString&) { return QString::fromStdString(saveAsName); });
    }

    void TearDown() override
    {
        // Songs left modified are not saved.
        answers.assign(64, platform::IDNO);
        app.reset();
        platform::SetMessageBoxAnswerer({});
        platform::SetShellOpenHandler({});
        platform::SetFileNamePrompt({});
        platform::SetPrintDialogHandler({});
        platform::SetProgramFileForTests({});
        std::filesystem::current_path(m_oldFolder);
    }

    // Starts the program with these command-line arguments.
    void Start(const QStringList& arguments = {})
    {
        UseFileSynthesizer();
        app = std::make_unique<CVorlanApp>();
        app->SetArguments(arguments);
        ASSERT_TRUE(app->InitInstance());
        Idle();
    }

    // The built-in synthesizer plays into a file: the machine may have no sound.
    void UseFileSynthesizer()
    {
        SetRegistryString(kSynthKey, "Synth Audio Driver", "file");
        SetRegistryString(kSynthKey, "Synth Audio File", (m_env.Root() / "synth.wav").string());
    }

    std::filesystem::path WriteSong(const std::string& name, std::string_view bytes)
    {
        const std::filesystem::path file = m_env.Root() / "songs" / name;
        WriteFileBytes(file, bytes);
        return file;
    }

    CVorlanView* Open(const std::filesystem::path& file)
    {
        if (app->OpenDocumentFile(QString::fromStdString(file.string())) == nullptr)
            return nullptr;
        Idle();
        return View();
    }

    platform::MdiFrame& Frame() { return *app->MainFrame(); }
    CVorlanView* View() { return dynamic_cast<CVorlanView*>(Frame().ActiveView()); }
    CVorlanDoc* Doc() { return View() ? View()->GetDocument() : nullptr; }
    bool Command(int id) { return Frame().ExecuteCommand(id); }
    // Lets queued work run and refreshes the commands, as the event loop does when idle.
    void Idle()
    {
        QCoreApplication::processEvents();
        if (app && app->MainFrame())
            app->MainFrame()->UpdateCommandUI();
    }

    std::vector<std::string> ChordsUsed() { return app->ChordsUsedDlg().ChordNames(); }

    TestEnvironment& Env() { return m_env; }

    std::unique_ptr<CVorlanApp> app;
    std::vector<std::string> asked;
    std::vector<std::string> captions;
    std::deque<int> answers;
    std::vector<std::string> opened;
    std::string saveAsName;

private:
    TestEnvironment m_env;
    std::filesystem::path m_oldFolder;
};

} // namespace fw::test
