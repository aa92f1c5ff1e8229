#include "self_update.h"

#include "logic/update_address.h"
#include "platform/internet_client.h"
#include "platform/program_file.h"
#include "platform/replacement_file.h"
#include "platform/window/message_box.h"
#include "platform/window/shell_open.h"
#include "program_replacement.h"
#include "resources/product.h"
#include "support/log.h"
#include "support/settings_store.h"
#include "update/logic/config_file.h"
#include "update/logic/config_numbers.h"
#include "update_progress.h"
#include "update_signature.h"

#include <QString>
#include <algorithm>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

namespace fw {
namespace {

// The program that is started: a new file of the checked bytes, executable by this user alone.
bool WriteCheckedProgram(const std::filesystem::path& file, std::string_view bytes, std::string& reason)
{
    std::error_code ec;
    std::filesystem::remove(file, ec);
    platform::ReplacementFile program(file, 0700);
    int error = program.Open();
    if (error == 0)
        error = program.Write(bytes);
    if (error == 0)
        error = program.Commit();
    // The umask may have taken the owner's rights.
    if (error == 0 && ::chmod(file.c_str(), 0700) != 0)
        error = errno;
    if (error != 0)
        reason = file.string() + ": " + std::generic_category().message(error);
    return error == 0;
}

} // namespace

std::string CSelfUpdate::HeaderBlock(const std::string& contact, const std::string& host,
                                     const std::string& version)
{
    // The host goes in twice, as Host and inside the Referer. The second CRLF at the end is the
    // empty line that closes an HTTP header block.
    return "From: " + contact + "\r\nHost: " + host + "\r\nReferer: http://" + host +
           "/index.html\r\nUser-Agent: FRW Version " + version + "\r\n\r\n";
}

bool CSelfUpdate::InstallUpdate(const std::string& address, long long expectedSize,
                                const std::string& version)
{
    std::error_code ec;
    const std::filesystem::path workingFolder = std::filesystem::current_path(ec);
    if (ec) {
        platform::MessageBox(kNoWorkingFolder);
        return false;
    }
    // Never an older build, or the same one again, whatever the configuration says.
    if (!IsNewerVersion(version, res::kVersionNumber)) {
        platform::MessageBox(kNotNewer);
        AddLogEntry(kProgramLogFile, kLogLow, kNotNewerLog, version);
        return false;
    }
    // The download lives where nobody else can change it between its check and its use.
    std::string reason;
    const std::filesystem::path folder = PrivateUpdateFolder(reason);
    if (folder.empty()) {
        AddLogEntry(kProgramLogFile, kLogLow, kNoFolderLog, reason);
        platform::MessageBox(kNoLocalFile);
        platform::MessageBox(kDownloadFailed);
        return false;
    }
    const std::filesystem::path localPath = folder / kDownloadName;
    const std::filesystem::path program = platform::ProgramFile();

    if (!DownloadUpdate(address, localPath, expectedSize)) {
        platform::MessageBox(kDownloadFailed);
        return false;
    }

    // The download is read once; everything after works on these bytes.
    std::string bytes;
    long long size = -1;
    const bool read = ReadWholeFile(
        localPath, std::min(static_cast<std::uint64_t>(std::max(0LL, expectedSize)), kMaxProgramBytes), bytes,
        size, reason);
    if (size != expectedSize) {
        platform::MessageBox(CorruptSizeMessage(std::max(0LL, size), expectedSize));
        return false;
    }
    if (!read) {
        platform::MessageBox(SignatureFailureMessage(SignatureCheck::Unreadable));
        AddLogEntry(kProgramLogFile, kLogLow, kSignatureLog, reason);
        return false;
    }

    // The maker's signature of these bytes as this version decides before anything uses them.
    std::string signature;
    GetRegistryString(kProductKey, kSignatureSetting, signature);
    const SignatureCheck check = CheckUpdateSignature(bytes, version, signature);
    if (check != SignatureCheck::Valid) {
        platform::MessageBox(SignatureFailureMessage(check));
        AddLogEntry(kProgramLogFile, kLogLow, kSignatureLog, localPath.string());
        return false;
    }

    // The program started is written from the checked bytes, and executable only now.
    if (!WriteCheckedProgram(localPath, bytes, reason)) {
        platform::MessageBox(kNotStarted);
        AddLogEntry(kProgramLogFile, kLogLow, kNotWrittenLog, reason);
        return false;
    }

    // The full path of the program to replace: the new program starts from the working folder,
    // so a bare name would not say where the old one lives. The size and SHA-256 let the next
    // start replace the program only with these bytes.
    const std::vector<std::pair<std::string, std::string>> handOver{
        {kUpdateSourceSetting, localPath.string()},
        {kUpdateDestinationSetting, program.string()},
        {kUpdateSizeSetting, std::to_string(bytes.size())},
        {kUpdateSha256Setting, Sha256Hex(bytes)},
    };
    if (WriteRegistryStrings(kProductKey, handOver) != 0) {
        platform::MessageBox(kNotStarted);
        AddLogEntry(kProgramLogFile, kLogLow, kNotRecordedLog, "");
        return false;
    }

    if (!platform::StartProgram(QString::fromStdString(localPath.string()),
                                QString::fromStdString(workingFolder.string()))) {
        // A program that does not start is never put in place of one that does.
        for (const char* name : kHandOverSettings)
            DeleteRegistryValue(kProductKey, name);
        AddLogEntry(kProgramLogFile, kLogLow, kNotStartedLog, localPath.string());
        platform::MessageBox(kNotStarted);
        return false;
    }
    return true;
}

bool CSelfUpdate::DownloadUpdate(const std::string& address, const std::filesystem::path& localPath,
                                 long long expectedSize)
{
    const UpdateAddress split = SplitUpdateAddress(address);
    platform::InternetStatus status = platform::InternetStatus::Ok;
    std::unique_ptr<platform::IInternetClient> client =
        platform::OpenInternetClient(platform::DefaultInternetOptions(kAgent), status);
    if (!client) {
        platform::MessageBox(kUpdateNoSession);
        return false;
    }
    if (IsFtpScheme(split.scheme))
        return DownloadFtp(split.host, split.path, *client, localPath);
    if (IsHttpScheme(split.scheme))
        return DownloadHttp(split.host, split.path, *client, localPath, expectedSize);
    return false;
}

bool CSelfUpdate::DownloadHttp(const std::string& host, const std::string& path,
                               platform::IInternetClient& client, const std::filesystem::path& localPath,
                               long long expectedSize)
{
    constexpr unsigned kPort = 80;
    if (host.empty()) {
        platform::MessageBox(kNoHttpConnection);
        return false;
    }
    // A new file every time, so that nothing of an older download (its permissions included)
    // carries over to bytes not yet checked; it takes the place of the old one once written.
    std::error_code ec;
    std::filesystem::remove(localPath, ec);
    platform::ReplacementFile file(localPath, 0600);
    if (file.Open() != 0) {
        platform::MessageBox(kNoLocalFile);
        return false;
    }

    platform::HttpRequest request;
    request.host = host;
    request.port = kPort;
    request.path = path;
    request.user = "anonymous";
    request.password = res::kAnonymousLoginAddress;
    request.headers = HeaderBlock(res::kContactAddress, host, res::kVersionNumber);
    platform::InternetStatus status = platform::InternetStatus::Ok;
    std::unique_ptr<platform::IHttpResponse> response = client.OpenHttp(request, status);
    if (!response) {
        file.Discard();
        if (status == platform::InternetStatus::NoResponse) {
            platform::MessageBox(kNoFile);
            AddLogEntry(kProgramLogFile, kLogLow, kNoFileLog, "");
        } else {
            platform::MessageBox(kCannotSend);
        }
        return false;
    }

    platform::MessageBox(ReadingFileText(path, host, static_cast<int>(kPort)));

    long long total = 0;
    char block[1024];
    std::size_t count = 0;
    int writeError = 0;
    do {
        m_progress.ShowProgress();
        count = response->Read(block, sizeof block);
        total += static_cast<long long>(count);
        writeError = file.Write(std::string_view(block, count));
        m_progress.SetProgressText(DownloadProgressText(total, expectedSize));
        // Past the expected size the download is refused anyway: nothing more is taken.
    } while (count > 0 && writeError == 0 && total <= expectedSize);
    if (response->Status() == platform::InternetStatus::ReadError) {
        platform::MessageBox(kReadError);
        AddLogEntry(kProgramLogFile, kLogLow, kReadErrorLog, "");
    }
    if (writeError != 0 || file.Commit() != 0) {
        file.Discard();
        platform::MessageBox(kNoLocalFile);
        return false;
    }
    return true;
}

bool CSelfUpdate::DownloadFtp(const std::string& host, const std::string& path,
                              platform::IInternetClient& client, const std::filesystem::path& localPath)
{
    const platform::FtpLogin login{host, 21, "anonymous", res::kAnonymousLoginAddress, true};
    std::string errorText;
    std::unique_ptr<platform::IFtpConnection> connection = client.OpenFtp(login, errorText);
    if (!connection) {
        platform::MessageBox(kNoFtpConnection);
        return false;
    }
    // GetFile runs the whole transfer in one call, so the label is shown once beforehand and its
    // text is not updated from here, unlike in the HTTP loop.
    m_progress.ShowProgress();
    if (!connection->GetFile(path, localPath, errorText)) {
        platform::MessageBox(kFtpFailed);
        AddLogEntry(kProgramLogFile, kLogLow, "FTP download failed.", errorText);
        return false;
    }
    return true;
}

} // namespace fw
