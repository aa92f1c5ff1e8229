#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The servers of the search tests: small TCP servers on loopback, each in a thread of its own,
// that answer as a search host or a file host does, or misbehave in a chosen way. They stop and
// join when they go; each connection is served in a thread of its own.
namespace fw::test {

enum class ServerKind
{
    // Takes "GET path\n" (and the zero byte behind it), answers with the page and closes.
    SearchHost,
    // Takes an HTTP request up to its empty line, answers with the answer and closes.
    FileHost,
    // Takes everything until the client's zero byte, answers and closes.
    Recorder,
};

enum class ServerFault
{
    None,
    // Resets the connection once the request is in.
    ResetAfterRequest,
    // Closes once the request is in, without a byte of answer.
    CloseWithoutAByte,
    // Sends the answer a few bytes at a time with pauses between.
    Trickle,
    // Takes the request and never answers.
    Stall,
    // Answers with `hugeBytes` bytes of text.
    Huge,
    // Accepts and never reads, with a small receive buffer, so that the client's sends pile up.
    NeverRead,
    // Sends `early` on accepting, before the request has come.
    BytesBeforeRequest,
    // Waits `pause` before it starts reading.
    ReadLate,
    // Answers and then keeps the connection open, as a host that keeps connections alive does,
    // until the client goes.
    KeepOpen,
};

struct ServerOptions
{
    ServerKind kind = ServerKind::SearchHost;
    std::string answer = {};
    ServerFault fault = ServerFault::None;
    // 0: a free port chosen by the system.
    std::uint16_t port = 0;
    // An IPv4 or IPv6 address of the loopback.
    std::string address = "127.0.0.1";
    std::string early = "early bytes ";
    std::size_t hugeBytes = 10u * 1024 * 1024;
    std::size_t trickleBytes = 3;
    std::chrono::milliseconds pause{2};
    // When set, the answer to each request, in place of `answer`.
    std::function<std::string(const std::string& request)> respond = {};
};

class TestServer
{
public:
    explicit TestServer(ServerOptions options);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool Listening() const { return m_listen >= 0; }
    std::uint16_t Port() const { return m_port; }
    // What each connection sent, in the order they came.
    std::vector<std::string> Requests() const;
    // Bytes the server has sent so far on all connections.
    std::size_t BytesSent() const { return m_sent; }

private:
    void Run();
    void Serve(int fd);
    bool ReadRequest(int fd, std::string& request);
    bool SendAll(int fd, const char* data, std::size_t size);
    // Waits until `fd` has `events` or the server stops; false when it stops or fails.
    bool WaitFor(int fd, short events, int milliseconds = -1);
    void Hold(int fd);
    // Sleeps, unless the server stops first; false when it stops.
    bool Pause(std::chrono::milliseconds time);

    ServerOptions m_options;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_sent{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_thread;
};

// A loopback port on which nothing listens: connecting to it is refused.
std::uint16_t RefusedPort();

// A listener that never accepts, its queue filled by connections of its own: the handshake of a
// further connection never completes, as with a host that drops every packet.
class UnansweredPort
{
public:
    explicit UnansweredPort(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;
    std::uint16_t Port() const { return m_port; }

private:
    int m_listen = -1;
    std::vector<int> m_fillers;
    std::uint16_t m_port = 0;
};

} // namespace fw::test
