#include "internet_client.h"

#include "curl_transfer.h"
#include "new_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fw::platform {
namespace {

std::atomic<int>& DefaultConnectSeconds()
{
    static std::atomic<int> seconds{10};
    return seconds;
}

std::atomic<int>& DefaultStallSeconds()
{
    static std::atomic<int> seconds{30};
    return seconds;
}

// Built on first use, so it can be set during static initialisation too. It is a plain object
// without a lock: set it while no other thread is opening a client.
InternetClientFactory& Factory()
{
    static InternetClientFactory factory;
    return factory;
}

bool StartLibrary()
{
    // The static runs the global set-up once, even with several threads arriving together, and
    // keeps its outcome: a failure is not tried again.
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return started;
}

bool IsLowerEqual(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter as well, since tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Spaces and control characters would end the request line or start a header of their own.
bool IsSafePath(std::string_view path)
{
    // Compared as unsigned, so bytes from 0x80 up, such as those of UTF-8 text, pass instead of
    // counting as negative.
    return std::none_of(path.begin(), path.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

// Unlike IsSafePath this lets spaces through, which header lines need. A tab counts as a control
// character.
bool HasControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The header lines of a block that the request does not already carry.
std::vector<std::string> HeadersToAdd(std::string_view block, bool hasAgent)
{
    std::vector<std::string> lines;
    // The block "Host: a\r\nX-Id: 7" yields just "X-Id: 7". The last line needs no line break:
    // find then gives npos, substr takes the rest, and the block becomes empty, which ends the
    // loop.
    while (!block.empty()) {
        const std::size_t end = block.find('\n');
        std::string_view line = block.substr(0, end);
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t colon = line.find(':');
        if (line.empty() || colon == std::string_view::npos || colon == 0 || HasControl(line))
            continue;
        const std::string_view name = line.substr(0, colon);
        // libcurl writes Host and Accept itself, and User-Agent when an agent is set on the
        // handle. Passing them on would replace its values; a User-Agent from the block counts
        // only when there is no agent.
        if (IsLowerEqual(name, "Host") || IsLowerEqual(name, "Accept") ||
            (hasAgent && IsLowerEqual(name, "User-Agent")))
            continue;
        lines.emplace_back(line);
    }
    return lines;
}

std::string HostForUrl(const std::string& host)
{
    // A numeric IPv6 address needs brackets, or its colons would be read as the start of the port:
    // "::1" becomes "[::1]". An empty host fails the first test, so front() is never called on it.
    if (host.find(':') != std::string::npos && host.front() != '[')
        return "[" + host + "]";
    return host;
}

// Every byte outside the unreserved set is written %XX, the slashes between folders kept; a
// leading slash (an absolute path on the server) becomes %2F, as FTP addresses write it.
std::string FtpUrlPath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // "/pub/a b.txt" becomes "%2Fpub/a%20b.txt": the slash at index 0 is escaped, the one at index
    // 4 is kept, and the space, 0x20, is written as the digits 2 and 0.
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
            (byte == '/' && i > 0)) {
            out += static_cast<char>(byte);
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

class CurlHttpResponse : public IHttpResponse
{
public:
    explicit CurlHttpResponse(const InternetOptions& options) : m_transfer(options)
    {
        m_transfer.SetBodySink([this](std::string_view bytes) { m_buffer.append(bytes); });
        m_transfer.SetHeaderSink([this](std::string_view line) { OnHeaderLine(line); });
    }

    CurlTransfer& Transfer() { return m_transfer; }

    // The header lines, kept for as long as libcurl may send them.
    void SetHeaders(const std::vector<std::string>& lines)
    {
        curl_slist* list = nullptr;
        // libcurl copies the text of a line into the list but keeps only a pointer to the list
        // itself, which is why m_headers owns it.
        for (const std::string& line : lines)
            list = curl_slist_append(list, line.c_str());
        m_headers.reset(list);
        curl_easy_setopt(m_transfer.Handle(), CURLOPT_HTTPHEADER, list);
    }

    // Sends the request and waits for the response's headers.
    InternetStatus Open()
    {
        if (!m_transfer.Start())
            return InternetStatus::CannotSend;
        m_transfer.RunUntil([this] { return m_headersDone; });
        // Tested before the result: once the headers are in, the request counts as answered, and a
        // failure in the same step shows up later through Status. Body bytes that came along
        // already wait in m_buffer.
        if (m_headersDone)
            return InternetStatus::Ok;
        if (m_transfer.Result() == CURLE_OK) // ended without a single header: nothing came
            return InternetStatus::NoResponse;
        // A server that was reached but sent no usable answer is told apart from one that was
        // never reached.
        return m_transfer.Connected() ? InternetStatus::NoResponse : InternetStatus::CannotSend;
    }

    // Gives the next line without its '\n'; a '\r' before it stays. The body "a\nb" yields "a",
    // then "b", then false. False can mean the end or a broken transfer, and Status tells which.
    bool ReadLine(std::string& line) override
    {
        line.clear();
        std::size_t end = m_buffer.find('\n', m_start);
        while (end == std::string::npos && !m_transfer.Done()) {
            // The unread bytes up to here hold no line break, so ready looks only at what arrives
            // later. Nothing is compacted during the loop, which keeps this index valid.
            const std::size_t scanned = m_buffer.size();
            m_transfer.RunUntil([&] { return m_buffer.find('\n', scanned) != std::string::npos; });
            end = m_buffer.find('\n', m_start);
        }
        if (end == std::string::npos && Broken())
            return false; // an incomplete last line of a broken transfer is not a line
        if (end == std::string::npos) {
            if (m_start >= m_buffer.size())
                return false;
            line = m_buffer.substr(m_start);
            m_start = m_buffer.size();
        } else {
            line = m_buffer.substr(m_start, end - m_start);
            m_start = end + 1;
        }
        Compact();
        return true;
    }

    // Waits only while nothing is buffered and then returns what is there, which may be less than
    // size. For a size above 0, a result of 0 means the end or a failure, as Status tells. Bytes
    // that came before a failure are still delivered.
    std::size_t Read(char* buffer, std::size_t size) override
    {
        if (size == 0)
            return 0;
        if (m_start >= m_buffer.size() && !m_transfer.Done())
            m_transfer.RunUntil([this] { return m_start < m_buffer.size(); });
        const std::size_t count = std::min(size, m_buffer.size() - m_start);
        std::copy_n(m_buffer.data() + m_start, count, buffer);
        m_start += count;
        Compact();
        return count;
    }

    InternetStatus Status() const override
    {
        if (!Broken())
            return InternetStatus::Ok;
        return m_transfer.DeadlinePassed() ? InternetStatus::DeadlinePassed : InternetStatus::ReadError;
    }

    int StatusCode() const override { return m_statusCode; }

private:
    // Stays false while the transfer runs, so Status reports Ok until the transfer has ended with
    // an error.
    bool Broken() const { return m_transfer.Done() && m_transfer.Result() != CURLE_OK; }

    void OnHeaderLine(std::string_view line)
    {
        // A new status line replaces the code of the one before. From "HTTP/1.1 200 OK" atoi gets
        // "200 OK" and stops after 200. After a 100 response the blank line is passed over, and
        // the wait goes on for the final one.
        if (line.starts_with("HTTP/")) {
            const std::size_t blank = line.find(' ');
            m_statusCode =
                blank == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(blank + 1)).c_str());
        } else if ((line == "\r\n" || line == "\n") && m_statusCode >= 200) {
            // The blank line after the headers of a final (not 1xx) response.
            m_headersDone = true;
        }
    }

    void Compact()
    {
        // Erases only when the consumed part is larger than the unread rest, so fewer bytes are
        // moved than dropped. With m_start at 5000, a buffer of 9000 is cut to 4000, while one of
        // 12000 is left alone.
        if (m_start > 4096 && m_start * 2 > m_buffer.size()) {
            m_buffer.erase(0, m_start);
            m_start = 0;
        }
    }

    // Before the transfer, so that it goes after the handle that points at it.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> m_headers{nullptr, &curl_slist_free_all};
    CurlTransfer m_transfer;
    std::string m_buffer;
    // Never beyond m_buffer.size(), or the subtraction in Read would wrap around.
    std::size_t m_start = 0;
    bool m_headersDone = false;
    int m_statusCode = 0;
};

class CurlFtpConnection : public IFtpConnection
{
public:
    CurlFtpConnection(const InternetOptions& options, const FtpLogin& login)
        : m_transfer(options), m_login(login)
    {
        m_base = "ftp://" + HostForUrl(login.host) + ":" + std::to_string(login.port == 0 ? 21 : login.port);
        CURL* easy = m_transfer.Handle();
        if (easy == nullptr)
            return;
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(easy, CURLOPT_USERNAME, m_login.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, m_login.password.c_str());
        // A null value means passive mode, and "-" means active mode with this machine's default
        // address. Passive mode tries EPSV before PASV.
        curl_easy_setopt(easy, CURLOPT_FTPPORT, login.passive ? nullptr : "-");
        curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, login.passive ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_FTP_USE_EPRT, 0L);
        // Binary mode, so that the server does not convert line ends in the files.
        curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         static_cast<long>(std::max(1, options.stallTimeoutSeconds)));
        m_transfer.SetBodySink([this](std::string_view bytes) { OnBody(bytes); });
    }

    ~CurlFtpConnection() override { CloseOutput(); }

    bool Valid() const { return m_transfer.Handle() != nullptr; }

    // Logs in without moving any data.
    bool Connect(std::string& errorText)
    {
        CURL* easy = m_transfer.Handle();
        const std::string url = m_base + "/";
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_DIRLISTONLY, 0L);
        const bool ok = Run();
        // Restored before the outcome is looked at, because later runs on this handle have to
        // receive data.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
        if (!ok)
            errorText = m_transfer.ErrorText();
        return ok;
    }

    // Lists the folder and searches it for the name: "in/a.txt" looks for "a.txt" in "in/", and a
    // path without a slash looks in the login folder. A path ending in a slash gives false without
    // a request. A failed listing also gives false, so false does not prove that the file is
    // absent.
    bool FileListed(const std::string& path) override
    {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.empty())
            return false;
        CURL* easy = m_transfer.Handle();
        const std::string url = m_base + "/" + FtpUrlPath(folder.empty() ? std::string() : folder);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_DIRLISTONLY, 1L);
        m_listing.clear();
        m_collectListing = true;
        const bool ok = Run();
        // Must be off before the next download, or OnBody would put the file's bytes into the
        // listing.
        m_collectListing = false;
        curl_easy_setopt(easy, CURLOPT_DIRLISTONLY, 0L);
        if (!ok)
            return false;
        std::string_view rest = m_listing;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view entry = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (!entry.empty() && entry.back() == '\r')
                entry.remove_suffix(1);
            // Some servers list names with the folder in front.
            const std::size_t entrySlash = entry.rfind('/');
            if (entrySlash != std::string_view::npos)
                entry.remove_prefix(entrySlash + 1);
            // The whole name has to match, including upper and lower case.
            if (entry == name)
                return true;
        }
        return false;
    }

    bool GetFile(const std::string& path, const std::filesystem::path& localFile,
                 std::string& errorText) override
    {
        int localError = 0;
        return Fetch(path, localFile, true, errorText, localError);
    }

    bool GetNewFile(const std::string& path, const std::filesystem::path& localFile, std::string& errorText,
                    int& localError) override
    {
        return Fetch(path, localFile, false, errorText, localError);
    }

private:
    // The file arrives beside its destination under a name of its own and takes the
    // destination's place only when it is whole.
    bool Fetch(const std::string& path, const std::filesystem::path& localFile, bool replace,
               std::string& errorText, int& localError)
    {
        localError = 0;
        std::filesystem::path temporary;
        const int fd = CreateTemporaryBeside(localFile, temporary, localError);
        if (fd < 0) {
            errorText =
                "Cannot create " + localFile.string() + ": " + std::generic_category().message(localError);
            return false;
        }
        m_output = ::fdopen(fd, "wb");
        if (m_output == nullptr) {
            localError = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            errorText =
                "Cannot create " + localFile.string() + ": " + std::generic_category().message(localError);
            return false;
        }
        m_writeError = 0;
        CURL* easy = m_transfer.Handle();
        const std::string url = m_base + "/" + FtpUrlPath(path);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        bool ok = Run();
        if (!ok && m_writeError == 0)
            errorText = m_transfer.ErrorText();
        const int closeError = CloseOutput();
        if (m_writeError == 0)
            m_writeError = closeError;
        if (m_writeError != 0) {
            localError = m_writeError;
            errorText =
                "Cannot write " + localFile.string() + ": " + std::generic_category().message(localError);
            ok = false;
        }
        if (ok) {
            localError = PublishFile(temporary, localFile, replace);
            if (localError != 0) {
                errorText = (replace ? "Cannot replace " : "Cannot create ") + localFile.string() + ": " +
                            std::generic_category().message(localError);
                ok = false;
            }
        }
        if (!ok)
            ::unlink(temporary.c_str());
        return ok;
    }

    bool Run()
    {
        if (!m_transfer.Start())
            return false;
        m_transfer.RunToEnd();
        return m_transfer.Result() == CURLE_OK;
    }

    void OnBody(std::string_view bytes)
    {
        if (m_collectListing) {
            m_listing.append(bytes);
        } else if (m_output != nullptr && m_writeError == 0) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), m_output) != bytes.size()) {
                // A full disk ends the transfer at once instead of letting it run on for nothing.
                m_writeError = errno != 0 ? errno : EIO;
                m_transfer.Cancel();
            }
        }
    }

    // 0 or the errno value of a failed flush, sync or close.
    int CloseOutput()
    {
        if (m_output == nullptr)
            return 0;
        int error = 0;
        if (std::fflush(m_output) != 0 || ::fsync(::fileno(m_output)) != 0)
            error = errno;
        if (std::fclose(m_output) != 0 && error == 0)
            error = errno;
        m_output = nullptr;
        return error;
    }

    CurlTransfer m_transfer;
    FtpLogin m_login;
    std::string m_base;
    std::string m_listing;
    bool m_collectListing = false;
    std::FILE* m_output = nullptr;
    int m_writeError = 0;
};

// Responses and connections take their own copy of the options and do not point back here, so they
// may outlive the client.
class CurlInternetClient : public IInternetClient
{
public:
    explicit CurlInternetClient(const InternetOptions& options) : m_options(options) {}

    // Returns a response exactly when status is Ok. That says only that headers arrived: a 404 is
    // Ok as well and shows in StatusCode.
    std::unique_ptr<IHttpResponse> OpenHttp(const HttpRequest& request, InternetStatus& status) override
    {
        auto response = std::make_unique<CurlHttpResponse>(m_options);
        CURL* easy = response->Transfer().Handle();
        if (easy == nullptr) {
            status = InternetStatus::NoSession;
            return nullptr;
        }
        // An empty path becomes "/" and "a.htm" becomes "/a.htm".
        const std::string path =
            request.path.empty() || request.path.front() != '/' ? "/" + request.path : request.path;
        if (request.host.empty() || !IsSafePath(path) || HasControl(request.host)) {
            status = InternetStatus::CannotSend;
            return nullptr;
        }
        CURLU* url = curl_url();
        const std::string port = std::to_string(request.port == 0 ? 80 : request.port);
        const bool built =
            url != nullptr && curl_url_set(url, CURLUPART_SCHEME, "http", 0) == CURLUE_OK &&
            curl_url_set(url, CURLUPART_HOST, HostForUrl(request.host).c_str(), 0) == CURLUE_OK &&
            curl_url_set(url, CURLUPART_PORT, port.c_str(), 0) == CURLUE_OK &&
            curl_url_set(url, CURLUPART_PATH, path.c_str(), 0) == CURLUE_OK;
        char* text = nullptr;
        if (built && curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
            // libcurl copies the string, so it can be freed right away.
            curl_easy_setopt(easy, CURLOPT_URL, text);
            curl_free(text);
        }
        curl_url_cleanup(url);
        if (!built) {
            status = InternetStatus::CannotSend;
            return nullptr;
        }
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        if (!request.user.empty()) {
            // Offered only when the server asks for a login.
            curl_easy_setopt(easy, CURLOPT_USERNAME, request.user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str());
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        }
        response->SetHeaders(HeadersToAdd(request.headers, !m_options.agent.empty()));
        status = response->Open();
        if (status != InternetStatus::Ok)
            return nullptr;
        return response;
    }

    std::unique_ptr<IFtpConnection> OpenFtp(const FtpLogin& login, std::string& errorText) override
    {
        // FTP commands end at a line break, so a control character in the login could cut a
        // command short or begin another.
        if (login.host.empty() || HasControl(login.host) || HasControl(login.user) ||
            HasControl(login.password)) {
            errorText = "No valid host name given";
            return nullptr;
        }
        auto connection = std::make_unique<CurlFtpConnection>(m_options, login);
        if (!connection->Valid()) {
            errorText = "Out of memory";
            return nullptr;
        }
        // The login happens here, so a connection that is returned has been accepted by the
        // server.
        if (!connection->Connect(errorText))
            return nullptr;
        return connection;
    }

private:
    InternetOptions m_options;
};

} // namespace

// Affects options made from now on; existing clients keep their copies. Values below 1 are stored
// as given and raised to 1 second when CurlTransfer uses them.
void SetDefaultInternetTimeouts(int connectSeconds, int stallSeconds)
{
    DefaultConnectSeconds() = connectSeconds;
    DefaultStallSeconds() = stallSeconds;
}

InternetOptions DefaultInternetOptions(std::string agent)
{
    InternetOptions options;
    options.agent = std::move(agent);
    options.connectTimeoutSeconds = DefaultConnectSeconds();
    options.stallTimeoutSeconds = DefaultStallSeconds();
    return options;
}

std::unique_ptr<IInternetClient> OpenInternetClient(const InternetOptions& options, InternetStatus& status)
{
    // Asked before StartLibrary, so with a factory set libcurl is not initialised here, and the
    // factory has to fill in status itself.
    if (Factory())
        return Factory()(options, status);
    if (!StartLibrary()) {
        status = InternetStatus::NoSession;
        return nullptr;
    }
    status = InternetStatus::Ok;
    return std::make_unique<CurlInternetClient>(options);
}

void SetInternetClientFactory(InternetClientFactory factory)
{
    // An empty factory brings back the built-in client, since OpenInternetClient tests for one
    // before calling it.
    Factory() = std::move(factory);
}

} // namespace fw::platform
