#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The blocking internet client: HTTP GET and FTP downloads on the calling thread, for the
// configuration fetch, the self-update and the search window's FTP download. Every call returns
// within the time-outs below, whatever the server does: a connection that cannot be made gives
// up after the connect time-out, and a transfer that receives no byte for the stall time-out is
// abandoned.
namespace fw::platform {

// How a request ended. The failures are told apart so that callers can report each in its words.
enum class InternetStatus
{
    Ok,
    NoSession,    // the client could not be made
    SessionError, // the client was made but refused its settings
    CannotSend,   // the server could not be reached: name not resolved, refused, connect timed out
    NoResponse,   // connected, but no HTTP response came (closed, stalled or garbled before its headers)
    ReadError,    // the response began, then the transfer broke off (reset, stall, short body)
    // The response began but was not whole by the deadline (InternetOptions::deadlineSeconds).
    DeadlinePassed,
};

struct InternetOptions
{
    // Sent as the User-Agent header of HTTP requests.
    std::string agent;
    int connectTimeoutSeconds = 10;
    // A transfer with no byte received for this long is abandoned.
    int stallTimeoutSeconds = 30;
    // Set by another thread to stop the client's calls: a running transfer gives up within a
    // tenth of a second, as a failed one.
    std::shared_ptr<const std::atomic<bool>> cancelled;
    // A transfer not done this long after it started is abandoned, however its bytes trickle in;
    // 0: no deadline. Counted on the wall clock, pauses between reads included.
    int deadlineSeconds = 0;
    // With a floor, a transfer is also abandoned when a whole stall period after the connection
    // brings fewer bytes than this, so that a byte now and then cannot keep it running.
    std::uint64_t stallFloorBytes = 0;
};

// The variable that names an extra file of trusted certificate authorities (PEM), used besides
// the system's store by every HTTPS transfer. It is for tests, which make an authority of their
// own; the settings cannot name one, as the configuration file may write any setting.
inline constexpr const char* kExtraCaFileVariable = "FRETWISE_EXTRA_CA_FILE";

// The time-outs that InternetOptions starts with. Tests shorten them; the program never does.
void SetDefaultInternetTimeouts(int connectSeconds, int stallSeconds);
InternetOptions DefaultInternetOptions(std::string agent);

struct HttpRequest
{
    std::string host;
    // 0 is the default port of HTTP (80).
    unsigned port = 0;
    // The path on the server, from its first "/"; sent as it stands, so a path with a character
    // that HTTP does not allow in a request line is refused (CannotSend).
    std::string path;
    // Used only when the server asks for a login.
    std::string user;
    std::string password;
    // Header lines ("Name: value", each ended by CR LF or LF). A line whose header the client
    // puts into the request itself (Host, Accept, and User-Agent when an agent is set) keeps
    // the client's value: the block is added only where the request lacks the header.
    std::string headers;
};

// The body of a response, read as it arrives. The HTTP status is not judged: an error page is
// a body like any other.
class IHttpResponse
{
public:
    virtual ~IHttpResponse() = default;
    // The next line without its line feed (a carriage return before it stays); a last line
    // without a line feed counts too. False at the end of the body or when the transfer broke off
    // (Status() then tells which).
    virtual bool ReadLine(std::string& line) = 0;
    // Up to `size` bytes; 0 at the end of the body or when the transfer broke off.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
    // ReadError once a read has found that the transfer broke off (DeadlinePassed when the
    // deadline ended it), else Ok.
    virtual InternetStatus Status() const = 0;
    virtual int StatusCode() const = 0;
};

struct FtpLogin
{
    std::string host;
    // 0 is the default port of FTP (21).
    unsigned port = 0;
    std::string user;
    std::string password;
    // Passive mode: the client opens the data connections. Active mode: the server connects back.
    bool passive = true;
};

// One logged-in FTP control connection. Transfers are binary.
class IFtpConnection
{
public:
    virtual ~IFtpConnection() = default;
    // True when a fresh listing of the path's folder holds the path's file name.
    virtual bool FileListed(const std::string& path) = 0;
    // Fetches the remote file into `localFile`. The file arrives in a temporary file beside it
    // (platform/new_file.h: a name nobody can plant a link at) and replaces the local file only
    // once it is whole; on failure the local file stays as it was, and `errorText` tells why.
    virtual bool GetFile(const std::string& path, const std::filesystem::path& localFile,
                         std::string& errorText) = 0;
    // The same for a file that must be new: it takes the name `localFile` only when nothing of
    // that name is there, and never replaces or writes through what is. On failure `localError`
    // is the errno value of a local failure (the temporary file, the disk, the name taken), or 0
    // when the transfer itself failed.
    virtual bool GetNewFile(const std::string& path, const std::filesystem::path& localFile,
                            std::string& errorText, int& localError) = 0;
};

class IInternetClient
{
public:
    virtual ~IInternetClient() = default;
    // Sends a GET request and waits for the response's headers. Null, with `status` telling why
    // (CannotSend or NoResponse), when no response came.
    virtual std::unique_ptr<IHttpResponse> OpenHttp(const HttpRequest& request, InternetStatus& status) = 0;
    // Connects and logs in. Null, with the client's own error text, when that fails.
    virtual std::unique_ptr<IFtpConnection> OpenFtp(const FtpLogin& login, std::string& errorText) = 0;
};

// The client on libcurl. Null, with NoSession or SessionError, when it cannot be had.
std::unique_ptr<IInternetClient> OpenInternetClient(const InternetOptions& options, InternetStatus& status);

// Tests stand a scripted client in for the real one: while set, OpenInternetClient calls this.
using InternetClientFactory =
    std::function<std::unique_ptr<IInternetClient>(const InternetOptions& options, InternetStatus& status)>;
void SetInternetClientFactory(InternetClientFactory factory);

} // namespace fw::platform
