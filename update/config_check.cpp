/*
 * Fetches the configuration and acts on it through the settings store: the reply's entries are
 * written there, and the message, the web page and the update offer then read them back. The fetch
 * therefore has to come first. Version, file and size entries are not cleared before a fetch, so
 * those stored by an earlier start still count when the new file leaves them out. Without a server
 * reply the run ends early; after one, only a started update turns the end code from 1 to 2.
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

#include <QString>
#include <sys/socket.h>
#include <unistd.h>

namespace fw {
namespace {

// When the lookup fails, the fallback is also stored, so that the setting is there to be found and
// edited later.
std::string SettingOrDefault(const char* name, const std::string& fallback)
{
    std::string value;
    if (GetRegistryString(kProductKey, name, value))
        return value;
    SetRegistryString(kProductKey, name, fallback);
    return fallback;
}

// Whether the system lets the program make a network socket at all.
bool NetworkAvailable()
{
    // The socket is never connected and nothing is sent, so success does not mean that the server
    // can be reached.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    ::close(probe);
    return true;
}

} // namespace

bool WriteConfigEntry(const std::string& name, const std::string& value)
{
    // The name is tested before the store is touched, so a refused entry leaves the old value as
    // it was.
    if (!IsConfigWritable(name))
        return false;
    return SetRegistryString(kProductKey, name, value);
}

int CConfigCheck::Run()
{
    const std::string server = SettingOrDefault(kServerSetting, res::kConfigServer);
    const std::string portText = SettingOrDefault(kPortSetting, res::kConfigPort);
    const std::string path = SettingOrDefault(kConfigFileSetting, res::kConfigPath);
    const unsigned port = ConfigPort(portText);

    // Without a server there is nothing to fetch, and nothing the user need hear about.
    if (server.empty()) {
        AddLogEntry(kProgramLogFile, kLogLow, kNoServerLog, "");
        return 1;
    }
    if (!NetworkAvailable()) {
        platform::MessageBox(kNoNetwork);
        return 2;
    }
    if (!FetchConfiguration(server, port, path))
        return 2;

    std::string alert;
    if (GetRegistryString(kProductKey, kAlertSetting, alert))
        platform::MessageBox(alert);
    std::string url;
    // An address with any other scheme, or a plain file path, is not handed to ShellOpen.
    if (GetRegistryString(kProductKey, kUrlSetting, url) && IsWebAddress(url))
        platform::ShellOpen(QString::fromStdString(url));

    OfferUpdate();
    return m_updateStarted ? 2 : 1;
}

bool CConfigCheck::FetchConfiguration(const std::string& server, unsigned port, const std::string& path)
{
    platform::InternetStatus status = platform::InternetStatus::Ok;
    std::unique_ptr<platform::IInternetClient> client =
        platform::OpenInternetClient(platform::DefaultInternetOptions(kAgent), status);
    if (!client) {
        if (status == platform::InternetStatus::SessionError) {
            platform::MessageBox(kSessionError);
            AddLogEntry(kProgramLogFile, kLogLow, kSessionErrorLog, "");
        } else {
            platform::MessageBox(kNoSession);
            AddLogEntry(kProgramLogFile, kLogLow, kNoSessionLog, "");
        }
        return false;
    }

    platform::HttpRequest request;
    request.host = server;
    request.port = port;
    request.path = path;
    request.user = "anonymous";
    request.password = res::kAnonymousLoginAddress;
    std::unique_ptr<platform::IHttpResponse> response = client->OpenHttp(request, status);
    if (!response) {
        if (status == platform::InternetStatus::NoResponse) {
            platform::MessageBox(kNoResponse);
            AddLogEntry(kProgramLogFile, kLogLow, kNoResponseLog, "");
        } else if (status == platform::InternetStatus::NoSession) {
            platform::MessageBox(kNoSession);
            AddLogEntry(kProgramLogFile, kLogLow, kNoSessionLog, "");
        } else {
            platform::MessageBox(kCannotSend);
        }
        return false;
    }

    // Cleared only once a reply is there, so that the previous file's message and address do not
    // carry over to a file that names neither. A failed request leaves both as they were.
    SetRegistryString(kProductKey, kAlertSetting, "");
    SetRegistryString(kProductKey, kUrlSetting, "");
    std::string line;
    // Entries are stored as they arrive, so the later of two with the same name stands. An entry
    // may also name the server, port or path setting; Run has read those already, so it counts
    // from the next start on.
    while (response->ReadLine(line)) {
        if (const auto entry = ParseConfigEntry(line))
            WriteConfigEntry(entry->name, entry->value);
    }
    // The entries read before the error stay stored, and the step goes on with them.
    if (response->Status() == platform::InternetStatus::ReadError) {
        platform::MessageBox(kReadError);
        AddLogEntry(kProgramLogFile, kLogLow, kReadErrorLog, "");
    }
    return true;
}

void CConfigCheck::OfferUpdate()
{
    std::string version;
    std::string file;
    // With 3.01 running, an announced "3.02" goes on and "3.01" stops here. Each early return in
    // this method leaves m_updateStarted false, so Run still ends with 1.
    if (!GetRegistryString(kProductKey, kVersionSetting, version) ||
        !IsNewerVersion(version, res::kVersionNumber) || !GetRegistryString(kProductKey, kFileSetting, file))
        return;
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
    CSelfUpdate update(m_progress);
    if (update.InstallUpdate(file, LeadingWholeNumber(sizeText))) {
        // The flag is set whether or not there is an application object to quit, so Run returns 2
        // in both cases.
        m_updateStarted = true;
        if (platform::WinApp* app = platform::WinApp::Current())
            app->PostQuit();
    }
}

} // namespace fw
