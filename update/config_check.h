#pragma once

#include <string>

namespace fw {

class IUpdateProgress;

// The configuration step of every start: fetches the maker's configuration file, copies its
// entries into the settings, shows its message, opens its web page and offers a newer version.
class CConfigCheck
{
public:
    explicit CConfigCheck(IUpdateProgress& progress) : m_progress(progress) {}

    // Runs the step; returns the splash window's end code: 1 after a normal check, 2 after a
    // failure or once an update was started.
    int Run();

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
    static constexpr const char* kNoSession = "Failed to create internet session.";
    static constexpr const char* kNoSessionLog = "error opening internet session.";
    static constexpr const char* kCannotSend = "FAILED TO SEND HTTP REQUEST";
    static constexpr const char* kNoResponse = "Failed to get configuration file";
    static constexpr const char* kNoResponseLog = "Cannot get file";
    static constexpr const char* kReadError = "CInternetException opening internet session.";
    static constexpr const char* kReadErrorLog = "CInternetException.";
    static constexpr const char* kNoServerLog = "No configuration server set: nothing fetched.";
    static constexpr const char* kUpgradeQuestion =
        "An updated version of FRW is now available. Would you like to upgrade now?";
    static constexpr const char* kNoFileSize = "Cannot determine expected file size";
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
    // Fetches the file and writes its entries; false after a failure that ends the step.
    bool FetchConfiguration(const std::string& server, unsigned port, const std::string& path);
    void OfferUpdate();

    IUpdateProgress& m_progress;
    bool m_updateStarted = false;
};

// Setting a value named by the configuration, unless it belongs to the update hand-over.
// True when it was written.
bool WriteConfigEntry(const std::string& name, const std::string& value);

} // namespace fw
