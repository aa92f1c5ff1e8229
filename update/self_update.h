#pragma once

#include <filesystem>
#include <string>

namespace fw {

class IUpdateProgress;
namespace platform {
class IInternetClient;
}

// Downloads the new program announced by the configuration into the program's private update
// folder, reads it once, checks those bytes (size, and the maker's signature of them as the
// announced version), writes them as the program that is started, records the hand-over that the
// next start completes (with the bytes' size and SHA-256, which that start checks again) and
// starts it. Every failure is told to the user in a message box; nothing is recorded or started
// unless every check passed, and a hand-over whose program does not start is deleted again.
class CSelfUpdate
{
public:
    explicit CSelfUpdate(IUpdateProgress& progress) : m_progress(progress) {}

    // The whole update of the program to `version` (the announced "FRWVersion" text, which must be
    // newer than the running one and is part of what the signature covers); true when the new
    // program has been started.
    bool InstallUpdate(const std::string& address, long long expectedSize, const std::string& version);
    // Splits the address and fetches it over HTTP or FTP into `localPath`.
    bool DownloadUpdate(const std::string& address, const std::filesystem::path& localPath,
                        long long expectedSize);
    bool DownloadHttp(const std::string& host, const std::string& path, platform::IInternetClient& client,
                      const std::filesystem::path& localPath, long long expectedSize);
    bool DownloadFtp(const std::string& host, const std::string& path, platform::IInternetClient& client,
                     const std::filesystem::path& localPath);

    // The download's file name in the private update folder (PrivateUpdateFolder).
    static constexpr const char* kDownloadName = "frwUpdate.exe";
    static constexpr const char* kSignatureSetting = "FRWFileSignature";
    static constexpr const char* kAgent = "Getting FRW Update";
    // "From: %s\r\nHost: %s\r\nReferer: http://%s/index.html\r\nUser-Agent: FRW Version %s\r\n\r\n".
    static std::string HeaderBlock(const std::string& contact, const std::string& host,
                                   const std::string& version);

    static constexpr const char* kNoWorkingFolder = "Error getting working folder";
    static constexpr const char* kDownloadFailed = "Failed to download new version.";
    static constexpr const char* kUpdateNoSession = "Error opening internet session.";
    static constexpr const char* kNoHttpConnection = "Failed to make HTTP Connection";
    static constexpr const char* kNoLocalFile = "Failed to create local file";
    static constexpr const char* kCannotSend = "Failed to send HTTP Request";
    static constexpr const char* kNoFile = "Failed to get file";
    static constexpr const char* kNoFileLog = "Cannot get file";
    static constexpr const char* kReadError = "CInternetException opening internet session.";
    static constexpr const char* kReadErrorLog = "CInternetException.";
    static constexpr const char* kNoFtpConnection = "Failed to make FTP Connection";
    static constexpr const char* kFtpFailed = "Failed to download new version";
    static constexpr const char* kNotStarted = "Failed to update FRW";
    static constexpr const char* kNotNewer =
        "Failed to update FRW: the announced version is not newer than this one, so nothing was installed.";
    static constexpr const char* kNotNewerLog = "Update refused: the announced version is not newer.";
    static constexpr const char* kNoFolderLog = "Update not downloaded: no private folder for it.";
    static constexpr const char* kSignatureLog = "Update refused: signature check failed.";
    static constexpr const char* kNotWrittenLog =
        "Update not started: the checked program cannot be written.";
    static constexpr const char* kNotStartedLog = "Update not started: the new program does not run.";
    static constexpr const char* kNotRecordedLog = "Update not started: its hand-over cannot be recorded.";

private:
    IUpdateProgress& m_progress;
};

} // namespace fw
