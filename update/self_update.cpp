/*
 * Runs a self-update as a chain of steps, where a failure returns false and keeps the later steps
 * from running. InstallUpdate has DownloadUpdate choose the HTTP or FTP route by the address's
 * scheme, and both routes leave their bytes at the same path in the working folder. The size on
 * disk and then the signature are checked before the file is made executable, the two hand-over
 * settings are stored and the new program is started. The routes report their own errors, so a
 * failed download can bring up a specific message followed by InstallUpdate's general one.
 */
#include "self_update.h"

#include "logic/update_address.h"
#include "platform/internet_client.h"
#include "platform/program_file.h"
#include "platform/window/message_box.h"
#include "platform/window/shell_open.h"
#include "resources/product.h"
#include "support/log.h"
#include "support/settings_store.h"
#include "update/logic/config_file.h"
#include "update_progress.h"
#include "update_signature.h"

#include <QString>
#include <fstream>
#include <system_error>

namespace fw {

std::string CSelfUpdate::HeaderBlock(const std::string& contact, const std::string& host,
                                     const std::string& version)
{
    // The host goes in twice, as Host and inside the Referer. The second CRLF at the end is the
    // empty line that closes an HTTP header block.
    return "From: " + contact + "\r\nHost: " + host + "\r\nReferer: http://" + host +
           "/index.html\r\nUser-Agent: FRW Version " + version + "\r\n\r\n";
}

bool CSelfUpdate::InstallUpdate(const std::string& address, long long expectedSize)
{
    std::error_code ec;
    // With an error_code argument the filesystem calls here report through ec instead of throwing,
    // so each result has to be tested before the next call overwrites it.
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    if (ec) {
        platform::MessageBox(kNoWorkingFolder);
        return false;
    }
    const std::filesystem::path localPath = folder / kDownloadName;
    const std::filesystem::path program = platform::ProgramFile();

    if (!DownloadUpdate(address, localPath, expectedSize)) {
        platform::MessageBox(kDownloadFailed);
        return false;
    }

    // ec is tested before the size because file_size returns an error value, not a length, when it
    // fails; the message then shows 0. With 500000 bytes expected and 499712 on disk, the
    // comparison fails and the signature is not looked at.
    const auto size = std::filesystem::file_size(localPath, ec);
    if (ec || static_cast<long long>(size) != expectedSize) {
        platform::MessageBox(CorruptSizeMessage(ec ? 0 : static_cast<long long>(size), expectedSize));
        return false;
    }

    // The maker's signature decides before anything uses the file.
    std::string signature;
    // The result of the lookup is not tested: an empty or blank signature comes back from the
    // check as NoSignature and is refused like the other failures.
    GetRegistryString(kProductKey, kSignatureSetting, signature);
    const SignatureCheck check = CheckUpdateSignature(localPath, signature);
    if (check != SignatureCheck::Valid) {
        platform::MessageBox(SignatureFailureMessage(check));
        AddLogEntry(kProgramLogFile, kLogLow, "Update refused: signature check failed.", localPath.string());
        return false;
    }
    // Executable only now that it is known to be the maker's.
    std::filesystem::permissions(localPath,
                                 std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_read |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::replace, ec);
    // The mode set above is exactly rwxr-xr-x, with earlier bits replaced. Stopping here keeps the
    // hand-over from being recorded for a file that could not be run.
    if (ec) {
        platform::MessageBox(kNotStarted);
        AddLogEntry(kProgramLogFile, kLogLow, "Update not started: it cannot be made executable.",
                    ec.message());
        return false;
    }

    // The full path of the program to replace: the new program starts from the working folder,
    // so a bare name would not say where the old one lives.
    SetRegistryString(kProductKey, kUpdateSourceSetting, localPath.string());
    SetRegistryString(kProductKey, kUpdateDestinationSetting, program.string());

    // Both settings are stored before this call, since the new program may look for them as soon
    // as it runs.
    if (!platform::StartProgram(QString::fromStdString(localPath.string()),
                                QString::fromStdString(folder.string()))) {
        // The hand-over stays recorded: the next start puts the checked program in place.
        platform::MessageBox(kNotStarted);
        AddLogEntry(kProgramLogFile, kLogLow, "Update not started: the new program does not run.",
                    localPath.string());
        return false;
    }
    // The old program file is still unchanged at this point; replacing it is left to the
    // hand-over.
    return true;
}

bool CSelfUpdate::DownloadUpdate(const std::string& address, const std::filesystem::path& localPath,
                                 long long expectedSize)
{
    const UpdateAddress split = SplitUpdateAddress(address);
    platform::InternetStatus status = platform::InternetStatus::Ok;
    // The client is lent to the chosen route by reference and destroyed on return, so a route must
    // not keep it.
    std::unique_ptr<platform::IInternetClient> client =
        platform::OpenInternetClient(platform::DefaultInternetOptions(kAgent), status);
    if (!client) {
        platform::MessageBox(kNoSession);
        return false;
    }
    if (IsFtpScheme(split.scheme))
        return DownloadFtp(split.host, split.path, *client, localPath);
    if (IsHttpScheme(split.scheme))
        return DownloadHttp(split.host, split.path, *client, localPath, expectedSize);
    // Another scheme gets no message here; the user sees InstallUpdate's kDownloadFailed.
    return false;
}

// True does not vouch for a complete file: InstallUpdate's size comparison judges that.
// expectedSize serves the progress text alone and does not limit how much is read.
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
    // carries over to bytes not yet checked.
    std::error_code ec;
    std::filesystem::remove(localPath, ec);
    std::ofstream file(localPath, std::ios::binary | std::ios::trunc);
    if (!file) {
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
        file.close();
        // A null response has two kinds of cause: NoResponse is logged as well as shown, while
        // other statuses are reported as a request that could not be sent.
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
    // A zero count ends the loop, after one last pass that writes nothing and refreshes the text.
    // A body of 2500 bytes read in full blocks gives counts of 1024, 1024, 452 and 0, with total
    // ending at 2500. Testing the stream as well stops the transfer once a write fails, for
    // instance on a full disk.
    do {
        m_progress.ShowProgress();
        count = response->Read(block, sizeof block);
        total += static_cast<long long>(count);
        file.write(block, static_cast<std::streamsize>(count));
        m_progress.SetProgressText(DownloadProgressText(total, expectedSize));
    } while (count > 0 && file);
    // The loop ends in the same way at the end of the body and on a failed read, so the status is
    // asked to tell them apart.
    if (response->Status() == platform::InternetStatus::ReadError) {
        platform::MessageBox(kReadError);
        AddLogEntry(kProgramLogFile, kLogLow, kReadErrorLog, "");
    }
    // Closing flushes what the stream still buffers, so that the size check and the signature
    // check see all the bytes written.
    file.close();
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
