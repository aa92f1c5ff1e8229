#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The answer of a search host or a file host, as the bytes of its connection arrive: the status
// line and header lines when it has them, the body decoded from its transfer coding, and whether
// the body is whole.
namespace fw {

struct HttpAnswer
{
    // False for an answer that does not begin with "HTTP/": a search host may answer a bare
    // "GET path" request with the page alone. Such an answer is all body, ended by the close.
    bool hasStatusLine = false;
    // "HTTP/1.1 404 Not Found", without its line end.
    std::string statusLine;
    // 0 without a status line or when it holds no number.
    int statusCode = 0;
    // In the order sent, names as written.
    std::vector<std::pair<std::string, std::string>> headers;
    // The body as sent, or decoded from chunked transfer coding.
    std::string body;
    // Content-Length, when the answer gives one and is not chunked.
    std::optional<std::uint64_t> contentLength;
    bool chunked = false;
    // The body is whole by the answer's own framing: Content-Length bytes, or the last chunk.
    // An answer without either is whole only when the connection closed without an error.
    bool framedComplete = false;
    // The header block or the chunked coding is broken: the body is not to be trusted.
    bool malformed = false;

    // The value of the first header of that name (compared without regard to case), trimmed of
    // blanks; empty when there is none.
    std::string Header(std::string_view name) const;
    bool Success() const { return statusCode >= 200 && statusCode <= 299; }
};

// Reads an answer as its bytes arrive, so that a transfer can end as soon as the answer is whole,
// without waiting for the host to close the connection.
class HttpAnswerReader
{
public:
    void Append(std::string_view bytes);
    // Whether the bytes so far make a whole answer by its framing (Content-Length or the last
    // chunk). A 1xx interim answer is skipped: the final one follows it.
    bool Complete() const { return m_answer.framedComplete; }
    std::uint64_t BytesReceived() const { return m_received; }
    // The answer as far as it came.
    const HttpAnswer& Answer() const { return m_answer; }

private:
    void ParseHead();
    void TakeBody();
    void DecodeChunks();

    std::string m_raw;
    std::size_t m_bodyStart = 0;
    bool m_headDone = false;
    std::size_t m_chunkPos = 0;
    std::uint64_t m_received = 0;
    HttpAnswer m_answer;
};

// The whole of `raw`, read at once.
HttpAnswer ParseHttpAnswer(std::string_view raw);

// A redirect: status 301, 302, 303, 307 or 308 with a Location header.
bool IsRedirect(const HttpAnswer& answer);

// The Location of a redirect as a full link: a link with "//" as it stands, a path ("/x.crd")
// or a relative name ("x.crd") on the scheme and host (with its port) that answered.
std::string ResolveLocation(std::string_view location, std::string_view scheme, std::string_view hostAndPort,
                            std::string_view requestPath);

} // namespace fw
