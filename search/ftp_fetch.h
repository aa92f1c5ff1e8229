#pragma once

#include "platform/internet_client.h"

#include <filesystem>
#include <functional>
#include <string>

namespace fw {

struct FtpFetchRequest
{
    platform::InternetOptions options;
    platform::FtpLogin login;
    // The file on the server, from its first "/".
    std::string path;
    // A new file the download becomes; it never replaces one that is there.
    std::filesystem::path localFile;
};

// How an FTP download ended, step by step, for the caller to tell the user.
struct FtpFetchResult
{
    // NoSession or SessionError when no client could be had; nothing else was tried then.
    platform::InternetStatus session = platform::InternetStatus::Ok;
    bool loggedIn = false;
    // The client's words for a failed login.
    std::string loginError;
    // The server's fresh listing held the file.
    bool listed = false;
    bool fetched = false;
    // An errno value when the local side failed (the file could not be written); 0 otherwise.
    int localError = 0;
    // The client's words for a failed fetch.
    std::string errorText;
};

// The FTP download of a search result, as it runs on its own thread: the client, the login, the
// look in the listing (the fetch is tried whether the file is listed or not) and the fetch into
// the new file. `loggedIn` is called once the login has worked.
FtpFetchResult RunFtpFetch(const FtpFetchRequest& request, const std::function<void()>& loggedIn);

} // namespace fw
