/*
 * Reads an HTTP answer that may arrive in pieces and works out where a redirect leads. Append
 * collects bytes until ParseHead has found a whole header block, then TakeBody fills the body, by
 * way of DecodeChunks when the answer is chunked. These methods share the raw buffer and the
 * positions into it, so code that erases bytes must keep the positions right. Pieces must be
 * appended in the order received.
 */
#include "search/logic/http_answer.h"

#include "search/logic/result_page.h"
#include "support/logic/ascii_case.h"

#include <algorithm>

namespace fw {
namespace {

constexpr std::string_view kStatusStart = "HTTP/";
// No real header block comes near this; a longer one is broken.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The position just past the empty line that ends a header block starting at 0, or npos.
std::size_t HeadEnd(std::string_view raw)
{
    // An empty line at position 0 does not count, as the block must open with a line of its own. A
    // bare "\n" is accepted as well as "\r\n".
    for (std::size_t start = 0; start < raw.size();) {
        const std::size_t end = raw.find('\n', start);
        if (end == std::string_view::npos)
            return std::string_view::npos;
        const std::string_view line = raw.substr(start, end - start);
        if (start > 0 && (line.empty() || line == "\r"))
            return end + 1;
        start = end + 1;
    }
    return std::string_view::npos;
}

// A decimal number of up to 18 digits, all of the text.
std::optional<std::uint64_t> Decimal(std::string_view text)
{
    // 18 digits stay below 10 to the 18th, which fits 64 bits, so the sum below cannot overflow. A
    // sign or a blank makes the whole text invalid.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

} // namespace

std::string HttpAnswer::Header(std::string_view name) const
{
    // The first header of that name wins, and an absent header looks the same as an empty one.
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoringCase(key, name))
            return value;
    }
    return {};
}

void HttpAnswerReader::Append(std::string_view bytes)
{
    m_received += bytes.size();
    // Once the head is known, an unchunked body skips the raw buffer; chunked bytes must go
    // through it, as a size line or a chunk can be split between two calls.
    if (m_headDone && !m_answer.chunked) {
        // A body of its stated length ends there; anything after it belongs to no answer.
        if (m_answer.contentLength) {
            // The body is never longer than the stated length, so this cannot go below zero: with
            // 10 stated and 7 held, 3 bytes of a further 5 are taken.
            const std::uint64_t room = *m_answer.contentLength - m_answer.body.size();
            bytes = bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(room, bytes.size())));
        }
        m_answer.body.append(bytes);
        TakeBody();
        return;
    }
    m_raw.append(bytes);
    if (!m_headDone)
        ParseHead();
    if (m_headDone)
        TakeBody();
}

void HttpAnswerReader::ParseHead()
{
    while (!m_headDone) {
        // Compares as much of "HTTP/" as has come: "HT" matches so far and waits for more, while
        // "<h" does not and makes everything a body.
        const std::size_t prefix = std::min(m_raw.size(), kStatusStart.size());
        if (m_raw.compare(0, prefix, kStatusStart, 0, prefix) != 0) {
            // No status line: the whole answer is its body.
            m_headDone = true;
            m_bodyStart = 0;
            return;
        }
        if (prefix < kStatusStart.size())
            return;
        const std::size_t end = HeadEnd(m_raw);
        if (end == std::string::npos) {
            if (m_raw.size() > kMaxHeadBytes) {
                m_answer.malformed = true;
                m_answer.hasStatusLine = true;
                m_headDone = true;
                m_bodyStart = m_raw.size();
            }
            return;
        }
        HttpAnswer head;
        head.hasStatusLine = true;
        std::string_view rest = std::string_view(m_raw).substr(0, end);
        std::size_t lineEnd = rest.find('\n');
        head.statusLine = std::string(Trim(rest.substr(0, lineEnd)));
        const std::size_t blank = head.statusLine.find(' ');
        if (blank != std::string::npos) {
            // From "HTTP/1.1 200 OK" this takes "200"; with fewer than three digits the status
            // code keeps its default.
            const std::string_view code = std::string_view(head.statusLine).substr(blank + 1, 3);
            if (const auto value = Decimal(code); value && code.size() == 3)
                head.statusCode = static_cast<int>(*value);
        }
        rest.remove_prefix(lineEnd + 1);
        while (!rest.empty()) {
            lineEnd = rest.find('\n');
            const std::string_view line = Trim(rest.substr(0, lineEnd));
            rest.remove_prefix(lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1);
            if (line.empty())
                break;
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0) {
                head.malformed = true;
                continue;
            }
            head.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                      std::string(Trim(line.substr(colon + 1))));
        }
        if (head.statusCode >= 100 && head.statusCode < 200) {
            // An interim answer ("100 Continue"): the final one follows it.
            m_raw.erase(0, end);
            // The loop starts over at the front of the buffer. If the final answer has not come
            // yet, the prefix test above returns and a later Append goes on from here.
            continue;
        }
        const std::string coding = UpperAscii(head.Header("Transfer-Encoding"));
        head.chunked = coding.find("CHUNKED") != std::string::npos;
        // Chunked framing takes precedence, so a Content-Length beside it is not even read. A
        // length that is no plain number leaves no length at all and marks the answer as
        // malformed.
        if (!head.chunked && !head.Header("Content-Length").empty()) {
            head.contentLength = Decimal(head.Header("Content-Length"));
            if (!head.contentLength)
                head.malformed = true;
        }
        // These answers never have a body.
        if (head.statusCode == 204 || head.statusCode == 304)
            head.contentLength = 0;
        m_answer = std::move(head);
        m_headDone = true;
        m_bodyStart = end;
    }
}

void HttpAnswerReader::TakeBody()
{
    if (m_answer.chunked) {
        DecodeChunks();
        return;
    }
    if (!m_raw.empty()) {
        // The first bytes after the head, taken once; later bytes go straight to the body.
        std::string_view first = std::string_view(m_raw).substr(std::min(m_bodyStart, m_raw.size()));
        if (m_answer.contentLength && first.size() > *m_answer.contentLength)
            first = first.substr(0, static_cast<std::size_t>(*m_answer.contentLength));
        m_answer.body.append(first);
        // The empty buffer keeps a later call from taking these bytes a second time.
        m_raw.clear();
        m_raw.shrink_to_fit();
        m_bodyStart = 0;
    }
    // A stated length of 0 is complete at once. Without a length nothing here can tell the end, so
    // framedComplete stays false.
    if (m_answer.contentLength && m_answer.body.size() >= *m_answer.contentLength && !m_answer.malformed)
        m_answer.framedComplete = true;
}

// Takes as many whole chunks as the buffer holds and leaves m_chunkPos at the first one not yet
// decoded, so the next call resumes there.
void HttpAnswerReader::DecodeChunks()
{
    if (m_chunkPos < m_bodyStart)
        m_chunkPos = m_bodyStart;
    while (!m_answer.framedComplete && !m_answer.malformed) {
        const std::size_t lineEnd = m_raw.find('\n', m_chunkPos);
        if (lineEnd == std::string::npos)
            break;
        std::string_view sizeLine = std::string_view(m_raw).substr(m_chunkPos, lineEnd - m_chunkPos);
        // A chunk extension after ";" is dropped: "1A;x=1" gives "1A", a size of 26.
        sizeLine = Trim(sizeLine.substr(0, sizeLine.find(';')));
        std::uint64_t size = 0;
        // 15 hex digits are 60 bits, so the size cannot overflow its 64 bits.
        if (sizeLine.empty() || sizeLine.size() > 15) {
            m_answer.malformed = true;
            break;
        }
        for (char c : sizeLine) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                m_answer.malformed = true;
                break;
            }
            size = size * 16 + static_cast<unsigned>(digit);
        }
        if (m_answer.malformed)
            break;
        if (size == 0) {
            // The last chunk; trailer lines, if any, tell nothing the window needs.
            m_answer.framedComplete = true;
            break;
        }
        const std::size_t dataStart = lineEnd + 1;
        // Nothing of a partial chunk is taken; its size line is read again when more bytes have
        // come.
        if (m_raw.size() < dataStart + size)
            break;
        std::size_t after = dataStart + static_cast<std::size_t>(size);
        if (after < m_raw.size() && m_raw[after] == '\r')
            ++after;
        if (after >= m_raw.size())
            break;
        if (m_raw[after] != '\n') {
            m_answer.malformed = true;
            break;
        }
        m_answer.body.append(m_raw, dataStart, static_cast<std::size_t>(size));
        m_chunkPos = after + 1;
    }
    // What was decoded is not kept twice.
    if (m_chunkPos > 64 * 1024) {
        // Erasing only past 64 KiB spares moving the rest of the buffer after each small chunk.
        // Both positions must return to 0, because a leftover m_bodyStart could push m_chunkPos
        // past undecoded bytes at the next call.
        m_raw.erase(0, m_chunkPos);
        m_chunkPos = 0;
        m_bodyStart = 0;
    }
}

HttpAnswer ParseHttpAnswer(std::string_view raw)
{
    HttpAnswerReader reader;
    reader.Append(raw);
    return reader.Answer();
}

bool IsRedirect(const HttpAnswer& answer)
{
    switch (answer.statusCode) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return !answer.Header("Location").empty();
    default:
        return false;
    }
}

std::string ResolveLocation(std::string_view location, std::string_view scheme, std::string_view hostAndPort,
                            std::string_view requestPath)
{
    location = Trim(location);
    const std::size_t schemeEnd = location.find("://");
    const bool absolute =
        schemeEnd != std::string_view::npos && schemeEnd > 0 &&
        std::all_of(location.begin(), location.begin() + static_cast<std::ptrdiff_t>(schemeEnd), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                   c == '-' || c == '.';
        });
    if (absolute)
        return std::string(location);
    const std::string origin = std::string(scheme) + "://" + std::string(hostAndPort);
    // This must be tested before the single "/", which it also matches; only the scheme is added,
    // since the location brings its own host.
    if (location.starts_with("//"))
        return std::string(scheme) + ":" + std::string(location);
    if (location.starts_with("/"))
        return origin + std::string(location);
    const std::size_t slash = requestPath.rfind('/');
    // For the request path "/songs/list.html" the folder is "/songs/", so "next.html" becomes
    // "/songs/next.html" on the same host. Parts such as ".." are left as they are.
    const std::string_view folder = slash == std::string_view::npos ? "/" : requestPath.substr(0, slash + 1);
    return origin + std::string(folder.starts_with("/") ? folder : "/") + std::string(location);
}

} // namespace fw
