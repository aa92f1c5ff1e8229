#pragma once

#include <filesystem>
#include <string>

namespace fw {

class IUpdateProgress;
namespace platform {
class IInternetClient;
}

// Downloads the new program announced by the configuration, checks its size and the maker's
// signature, records the hand-over that the next start completes, and starts it. Every failure
// is told to the user in a message box; nothing is recorded or started unless every check passed.
class CSelfUpdate
{
public:
    explicit CSelfUpdate(IUpdateProgress& progress) : m_progress(progress) {}

    // The whole update; true when the new program has been started.
    bool InstallUpdate(const std::string& address, long long expectedSize);
    // Splits the address and fetches it over HTTP or FTP into `localPath`.
    bool DownloadUpdate(const std::string& address, const std::filesystem::path& localPath,
                        long long expectedSize);
    bool DownloadHttp(const std::string& host, const std::string& path, platform::IInternetClient& client,
                      const std::filesystem::path& localPath, long long expectedSize);
    bool DownloadFtp(const std::string& host, const std::string& path, platform::IInternetClient& client,
                     const std::filesystem::path& localPath);

    // The download's file name in the working folder.
    static constexpr const char* kDownloadName = "frwUpdate.exe";
    static constexpr const char* kSignatureSetting = "FRWFileSignature";
    static constexpr const char* kAgent = "Getting FRW Update";
    // "From: %s\r\nHost: %s\r\nReferer: http://%s/index.html\r\nUser-Agent: FRW Version %s\r\n\r\n".
    static std::string HeaderBlock(const std::string& contact, const std::string& host,
                                   const std::string& version);

    static constexpr const char* kNoWorkingFolder = "Error getting working folder";
    static constexpr const char* kDownloadFailed = "Failed to download new version.";
    static constexpr const char* kNoSession = "Error opening internet session.";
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

private:
    IUpdateProgress& m_progress;
};

} // namespace fw
