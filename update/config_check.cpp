/*
 * Carries the configuration step from the settings that say where to fetch, through a fetch on
 * another thread, to the alert, the web page and the update offer. Begin starts the fetch, whose
 * result is queued back to the GUI thread for OnFetched. That writes the entries to the settings
 * first, and the later stages read their values from there. Finish reports the end code, while
 * CallOff ends the step without it; m_ended keeps a late result from acting after either.
 */
#include "config_check.h"

#include "logic/config_file.h"
#include "logic/config_numbers.h"
#include "logic/update_address.h"
#include "platform/internet_client.h"
#include "platform/program_file.h"
#include "platform/window/message_box.h"
#include "platform/window/shell_open.h"
#include "platform/window/standard_ids.h"
#include "platform/window/win_app.h"
#include "program_replacement.h"
#include "resources/product.h"
#include "self_update.h"
#include "support/log.h"
#include "support/settings_store.h"
#include "update_signature.h"

#include <QMetaObject>
#include <QString>
#include <algorithm>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace fw {
namespace {

// Whether the system lets the program make a network socket at all.
bool NetworkAvailable()
{
    // The socket is never connected: this only asks whether one can be made, not whether the
    // server can be reached.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    ::close(probe);
    return true;
}

// One value for the whole process, so a deadline set by SetDeadlineForTests holds for later
// fetches until it is set again.
int& DeadlineSeconds()
{
    static int seconds = kStartupDeadlineSeconds;
    return seconds;
}

const char* RefusalText(ConfigRefusal why)
{
    switch (why) {
    case ConfigRefusal::HandOver:
        return "belongs to the update hand-over";
    case ConfigRefusal::ControlCharacter:
        return "holds a control character";
    case ConfigRefusal::OutOfRange:
        return "out of range";
    }
    return "";
}

} // namespace

CConfigCheck::CConfigCheck(IUpdateProgress& progress, End end) : m_progress(progress), m_end(std::move(end))
{}

CConfigCheck::~CConfigCheck() = default;

platform::InternetOptions CConfigCheck::StartupOptions()
{
    platform::InternetOptions options;
    options.agent = kAgent;
    options.connectTimeoutSeconds = kStartupConnectSeconds;
    // A stall time of 0 stands for the default; other values are clamped to the limits, which also
    // makes the cast to int fit. ConfigNumberRange applies the same limits to a value that the
    // configuration file brings.
    const long long stall = LeadingWholeNumber(SettingOrDefault(kProductKey, kStartupStallSecondsSetting,
                                                                std::to_string(kDefaultStartupStallSeconds)));
    options.stallTimeoutSeconds = static_cast<int>(std::clamp<long long>(
        stall == 0 ? kDefaultStartupStallSeconds : stall, kMinStartupStallSeconds, kMaxStartupStallSeconds));
    options.deadlineSeconds = DeadlineSeconds();
    return options;
}

void CConfigCheck::SetDeadlineForTests(int seconds)
{
    // Zero or a negative number restores the normal deadline.
    DeadlineSeconds() = seconds > 0 ? seconds : kStartupDeadlineSeconds;
}

void CConfigCheck::Begin()
{
    const std::string server = SettingOrDefault(kProductKey, kServerSetting, res::kConfigServer);
    const std::string portText = SettingOrDefault(kProductKey, kPortSetting, res::kConfigPort);
    const std::string path = SettingOrDefault(kProductKey, kConfigFileSetting, res::kConfigPath);

    // Without a server there is nothing to fetch, and nothing the user need hear about.
    if (server.empty()) {
        AddLogEntry(kProgramLogFile, kLogLow, kNoServerLog, "");
        Finish(1);
        return;
    }
    if (!NetworkAvailable()) {
        platform::MessageBox(kNoNetwork);
        Finish(2);
        return;
    }

    platform::HttpRequest request;
    request.host = server;
    request.port = ConfigPort(portText);
    request.path = path;
    request.user = "anonymous";
    request.password = res::kAnonymousLoginAddress;
    // Set before the thread starts, because CallOff refuses while it is false.
    m_fetching = true;
    m_fetch.Start(std::move(request), StartupOptions(), [this](ConfigFetchResult result) {
        // This lambda runs on the fetch thread, so it touches no state of the step and only posts.
        // The shared pointer lets the queued call be copied without copying the entries.
        auto shared = std::make_shared<ConfigFetchResult>(std::move(result));
        QMetaObject::invokeMethod(
            &m_receiver, [this, shared] { OnFetched(*shared); }, Qt::QueuedConnection);
    });
}

bool CConfigCheck::CallOff()
{
    // Works until OnFetched has run, even if the fetch thread is already done: the result still in
    // the queue then finds m_ended set and is dropped.
    if (!m_fetching || m_ended)
        return false;
    m_fetch.Cancel();
    m_fetching = false;
    m_ended = true;
    AddLogEntry(kProgramLogFile, kLogLow, kCalledOffLog, "");
    return true;
}

void CConfigCheck::Finish(int code)
{
    // Set before the callback, so that a CallOff made from within it returns false.
    m_ended = true;
    if (m_end)
        m_end(code);
}

void CConfigCheck::OnFetched(const ConfigFetchResult& result)
{
    if (m_ended)
        return;
    // From here on CallOff returns false, also while one of the message boxes below is open.
    m_fetching = false;
    using Outcome = ConfigFetchResult::Outcome;
    // Outcomes other than Read leave the settings untouched. Failures end with code 2.
    switch (result.outcome) {
    case Outcome::Cancelled:
        return;
    case Outcome::SessionError:
        platform::MessageBox(kSessionError);
        AddLogEntry(kProgramLogFile, kLogLow, kSessionErrorLog, "");
        Finish(2);
        return;
    case Outcome::NoSession:
        platform::MessageBox(kConfigNoSession);
        AddLogEntry(kProgramLogFile, kLogLow, kConfigNoSessionLog, "");
        Finish(2);
        return;
    case Outcome::CannotSend:
        platform::MessageBox(kCannotSend);
        Finish(2);
        return;
    case Outcome::NoResponse:
        platform::MessageBox(kNoResponse);
        AddLogEntry(kProgramLogFile, kLogLow, kNoResponseLog, "");
        Finish(2);
        return;
    // Unlike the failures above, this one is only logged, without a message box.
    case Outcome::TooLarge:
        // Nothing of it is written: the settings stay as the last whole configuration left them.
        AddLogEntry(kProgramLogFile, kLogLow, kTooLargeLog, result.tooLargeReason);
        Finish(2);
        return;
    case Outcome::Read:
        break;
    }

    // Must come before the alert, the address and the offer, which are read back from the
    // settings. After a broken transfer the entries of the complete lines are still written, and
    // the step goes on.
    WriteConfiguration(result.reader);
    if (result.brokeOff) {
        platform::MessageBox(kReadError);
        AddLogEntry(kProgramLogFile, kLogLow, kReadErrorLog, "");
    }

    std::string alert;
    if (GetRegistryString(kProductKey, kAlertSetting, alert))
        platform::MessageBox(alert);
    std::string url;
    // An address that IsWebAddress turns down is skipped silently, and the step goes on.
    if (GetRegistryString(kProductKey, kUrlSetting, url) && IsWebAddress(url))
        platform::ShellOpen(QString::fromStdString(url));

    OfferUpdate();
    // A started update gives 2, the code failures give too. A declined or impossible one still
    // counts as a normal check and gives 1.
    Finish(m_updateStarted ? 2 : 1);
}

void CConfigCheck::WriteConfiguration(const ConfigReader& reader)
{
    // A failed write is logged and does not stop the step, which continues with what the settings
    // hold.
    if (WriteRegistryStrings(kProductKey, ConfigWrites(reader.Entries())) != 0)
        AddLogEntry(kProgramLogFile, kLogLow, kNotWrittenLog, "");
    if (!reader.Refused().empty()) {
        std::string names;
        // Joins the names into one log line, such as "A (out of range), B (holds a control
        // character)".
        for (const RefusedConfigEntry& refused : reader.Refused())
            names += (names.empty() ? "" : ", ") + refused.name + " (" + RefusalText(refused.why) + ")";
        AddLogEntry(kProgramLogFile, kLogLow, kRefusedLog, names);
    }
    if (reader.Dropped() > 0)
        AddLogEntry(kProgramLogFile, kLogLow, kDroppedLog, std::to_string(reader.Dropped()));
}

// Each test that fails ends the offer, and the order matters: the key and the program's place are
// checked before the user is asked, so that nobody agrees to an update that cannot be installed.
void CConfigCheck::OfferUpdate()
{
    std::string version;
    std::string file;
    if (!GetRegistryString(kProductKey, kVersionSetting, version) ||
        !IsNewerVersion(version, res::kVersionNumber) || !GetRegistryString(kProductKey, kFileSetting, file))
        return;
    // A build that cannot check a new version installs none: nothing is asked or downloaded.
    if (!HasUpdateKey()) {
        AddLogEntry(kProgramLogFile, kLogLow, kUpdatesOffLog, version);
        return;
    }
    // A program that is not this program's to replace is not downloaded at all: the user hears
    // how to get the new version instead of being asked.
    const ProgramPlace place = FindProgramPlace(platform::ProgramFile());
    if (place.owner != ProgramOwner::Ours) {
        const bool packaged = place.owner == ProgramOwner::PackageManager;
        AddLogEntry(kProgramLogFile, kLogLow, packaged ? kPackagedLog : kReadOnlyFolderLog, place.detail);
        platform::MessageBox(packaged ? kPackagedUpdate : kReadOnlyFolderUpdate);
        return;
    }
    if (platform::MessageBox(kUpgradeQuestion, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return;
    std::string sizeText;
    if (!GetRegistryString(kProductKey, kFileSizeSetting, sizeText)) {
        // Without the size the download cannot be checked: the update stops here.
        platform::MessageBox(kNoFileSize);
        return;
    }
    // The version is passed on as its exact text because the signature covers it, together with
    // the size and the file.
    CSelfUpdate update(m_progress);
    if (update.InstallUpdate(file, LeadingWholeNumber(sizeText), version)) {
        m_updateStarted = true;
        // Only an update that InstallUpdate reports as started asks the program to quit, and there
        // may be no WinApp to ask.
        if (platform::WinApp* app = platform::WinApp::Current())
            app->PostQuit();
    }
}

} // namespace fw
