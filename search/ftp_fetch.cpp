/*
 * Runs one FTP download from client to local file, stopping when there is no client or no login,
 * so the fields of later steps keep their defaults.
 */
#include "search/ftp_fetch.h"

namespace fw {

FtpFetchResult RunFtpFetch(const FtpFetchRequest& request, const std::function<void()>& loggedIn)
{
    FtpFetchResult result;
    std::unique_ptr<platform::IInternetClient> client =
        platform::OpenInternetClient(request.options, result.session);
    if (!client) {
        // A missing client must not be reported as Ok, so that status becomes NoSession; any other
        // is kept.
        if (result.session == platform::InternetStatus::Ok)
            result.session = platform::InternetStatus::NoSession;
        return result;
    }
    std::unique_ptr<platform::IFtpConnection> ftp = client->OpenFtp(request.login, result.loginError);
    if (!ftp)
        return result;
    result.loggedIn = true;
    if (loggedIn)
        loggedIn();
    result.listed = ftp->FileListed(request.path);
    result.fetched = ftp->GetNewFile(request.path, request.localFile, result.errorText, result.localError);
    return result;
}

} // namespace fw
