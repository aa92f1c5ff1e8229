#pragma once

#include "config_fetch.h"

#include <QObject>
#include <functional>
#include <string>

namespace fw {

class IUpdateProgress;

// The configuration step of every start: fetches the maker's configuration file, copies its
// entries into the settings, shows its message, opens its web page and offers a newer version.
// The fetch runs on a thread of its own, so that the splash window stays painted and answers
// while it waits (a click on it or Esc calls the step off); everything after the fetch runs on
// the GUI thread, in the order the file's values ask for.
class CConfigCheck
{
public:
    // Called once when the step ends, with the splash window's end code: 1 after a normal check
    // or when the user called it off, 2 after a failure or once an update was started.
    using End = std::function<void(int code)>;

    CConfigCheck(IUpdateProgress& progress, End end);
    // Calls off a fetch that still runs and waits for its thread.
    ~CConfigCheck();
    CConfigCheck(const CConfigCheck&) = delete;
    CConfigCheck& operator=(const CConfigCheck&) = delete;

    // Starts the step: reads where to fetch from and starts the fetch, or ends at once (nothing to
    // fetch, no network). The rest follows from the event loop once the file has been read.
    void Begin();
    // While the fetch runs: calls it off (nothing of it is written) and returns true; End is not
    // called. False once the file has been read (the step then goes on to its end).
    bool CallOff();
    bool Fetching() const { return m_fetching; }

    // The fetch's limits at start: the settings' stall time-out (read, and written back, here),
    // the connect time-out and the deadline (tests shorten it).
    static platform::InternetOptions StartupOptions();
    static void SetDeadlineForTests(int seconds);

    static constexpr const char* kServerSetting = "FRWServer";
    static constexpr const char* kPortSetting = "FRWPort";
    static constexpr const char* kConfigFileSetting = "FRWConfigFile";
    static constexpr const char* kAlertSetting = "Alert";
    static constexpr const char* kUrlSetting = "URL";
    static constexpr const char* kVersionSetting = "FRWVersion";
    static constexpr const char* kFileSetting = "FRWFile";
    static constexpr const char* kFileSizeSetting = "FRWFileSize";
    static constexpr const char* kAgent = "Getting Config File";

    static constexpr const char* kNoNetwork = "No Internet Connection";
    static constexpr const char* kSessionError = "Error opening internet session.";
    static constexpr const char* kSessionErrorLog = "CInternetException.";
    static constexpr const char* kConfigNoSession = "Failed to create internet session.";
    static constexpr const char* kConfigNoSessionLog = "error opening internet session.";
    static constexpr const char* kCannotSend = "FAILED TO SEND HTTP REQUEST";
    static constexpr const char* kNoResponse = "Failed to get configuration file";
    static constexpr const char* kNoResponseLog = "Cannot get file";
    static constexpr const char* kReadError = "CInternetException opening internet session.";
    static constexpr const char* kReadErrorLog = "CInternetException.";
    static constexpr const char* kNoServerLog = "No configuration server set: nothing fetched.";
    static constexpr const char* kTooLargeLog = "The configuration file is too large";
    static constexpr const char* kRefusedLog = "Configuration entries not taken:";
    static constexpr const char* kDroppedLog = "Configuration entries past the first 4096 dropped:";
    static constexpr const char* kNotWrittenLog = "The configuration could not be written to the settings.";
    static constexpr const char* kCalledOffLog = "Configuration check called off by the user.";
    static constexpr const char* kUpgradeQuestion =
        "An updated version of FRW is now available. Would you like to upgrade now?";
    static constexpr const char* kNoFileSize = "Cannot determine expected file size";
    static constexpr const char* kUpdatesOffLog =
        "Update not offered: updates are off in this build (it carries no key to check new versions with).";
    static constexpr const char* kPackagedUpdate =
        "An updated version of FRW is now available. This copy of FRW was installed by the package "
        "manager: please upgrade it with the package manager.";
    static constexpr const char* kPackagedLog = "Update not downloaded: the package manager installed FRW.";
    static constexpr const char* kReadOnlyFolderUpdate =
        "An updated version of FRW is now available, but FRW cannot update itself: its folder cannot be "
        "written.";
    static constexpr const char* kReadOnlyFolderLog =
        "Update not downloaded: the program's folder cannot be written.";

private:
    // On the GUI thread, once the fetch has ended.
    void OnFetched(const ConfigFetchResult& result);
    // Writes the file's values in one change of the settings and logs what was not taken.
    void WriteConfiguration(const ConfigReader& reader);
    void OfferUpdate();
    void Finish(int code);

    IUpdateProgress& m_progress;
    End m_end;
    bool m_fetching = false;
    bool m_ended = false;
    bool m_updateStarted = false;
    // Receives the fetch's result on the GUI thread. Before the fetch: its thread, which posts to
    // it, is joined before it goes, and with it go the results it has not been handed yet.
    QObject m_receiver;
    CConfigFetch m_fetch;
};

} // namespace fw
