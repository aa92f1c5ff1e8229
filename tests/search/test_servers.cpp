/*
 * Plays small TCP servers that answer, or misbehave in a chosen way, and offers ports that refuse
 * or ignore connections. A `TestServer` opens its listener and wake pipe, then starts an accept
 * thread that hands each accepted socket to a thread running `Serve`. That reads one request,
 * records it under the mutex and answers as the fault says. Blocking waits poll the wake pipe
 * beside the socket, so stopping the server interrupts them. Teardown has an order: wake, join the
 * accept thread, join the connection threads, then close the descriptors they polled.
 */
#include "test_servers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fw::test {
namespace {

// Returns a listening socket that the caller must close, or -1 with `bound` left untouched. With
// port 0 the system picks one, and `bound` tells which.
int ListenOn(const std::string& address, std::uint16_t port, bool smallBuffer, std::uint16_t& bound,
             int backlog = 8)
{
    const bool v6 = address.find(':') != std::string::npos;
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (smallBuffer) {
        // Inherited by the accepted connection: the client's sends soon find the window full.
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    sockaddr_storage any{};
    socklen_t length = 0;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&any);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        ::inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr);
        length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&any);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &in4->sin_addr);
        length = sizeof(sockaddr_in);
    }
    auto* at = reinterpret_cast<sockaddr*>(&any);
    // `getsockname` overwrites the address just bound, so the port read from it below is the real
    // one even when 0 was asked for.
    if (::bind(fd, at, length) != 0 || ::listen(fd, backlog) != 0 || ::getsockname(fd, at, &length) != 0) {
        ::close(fd);
        return -1;
    }
    bound = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&any)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&any)->sin_port);
    return fd;
}

// Tells whether the bytes gathered so far make a whole request, so a request split over several
// reads is simply tested again after each.
bool RequestComplete(ServerKind kind, const std::string& request)
{
    switch (kind) {
    case ServerKind::SearchHost:
        return request.find('\n') != std::string::npos;
    case ServerKind::FileHost:
        // "\r\n\r\n" does not contain "\n\n", so both forms of the empty line need their own
        // search.
        return request.find("\n\n") != std::string::npos || request.find("\r\n\r\n") != std::string::npos;
    case ServerKind::Recorder:
        return request.find('\0') != std::string::npos;
    }
    return true;
}

} // namespace

TestServer::TestServer(ServerOptions options) : m_options(std::move(options))
{
    m_listen = ListenOn(m_options.address, m_options.port, m_options.fault == ServerFault::NeverRead, m_port);
    if (m_listen < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    // Started last, because `Run` uses the listener and the wake pipe at once. After a failure
    // above there is no thread, and the destructor finds nothing to join.
    m_thread = std::thread([this] { Run(); });
}

TestServer::~TestServer()
{
    m_stop = true;
    // Nobody reads this byte, so the pipe stays readable and the one write wakes all threads
    // polling it, now or later.
    if (m_wake[1] >= 0)
        static_cast<void>(::write(m_wake[1], "x", 1));
    // Must come before the loop below: the accept thread is what adds to `m_connections`, and the
    // vector may not grow while it is walked.
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread& connection : m_connections)
        connection.join();
    for (int fd : {m_listen, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::vector<std::string> TestServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// With the default of -1 it waits without limit. A timeout gives false too, just as a stop does.
bool TestServer::WaitFor(int fd, short events, int milliseconds)
{
    pollfd fds[2] = {{fd, events, 0}, {m_wake[0], POLLIN, 0}};
    for (;;) {
        if (m_stop)
            return false;
        const int n = ::poll(fds, 2, milliseconds);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || (fds[1].revents & POLLIN))
            return false;
        // A hangup or an error counts as ready, so that the caller's next `recv` or `send` meets
        // it and ends the connection.
        return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

void TestServer::Hold(int fd)
{
    // Until the server stops or the client goes.
    pollfd fds[2] = {{fd, POLLRDHUP, 0}, {m_wake[0], POLLIN, 0}};
    // Incoming data is not among the awaited events, so a client that keeps sending does not end
    // the hold; closing its sending side does.
    while (!m_stop) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if ((fds[1].revents & POLLIN) || (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)))
            return;
    }
}

bool TestServer::Pause(std::chrono::milliseconds time)
{
    // Only the wake pipe is polled, so the timeout is the sleep and a stop cuts it short.
    pollfd wake{m_wake[0], POLLIN, 0};
    ::poll(&wake, 1, static_cast<int>(time.count()));
    return !m_stop;
}

void TestServer::Run()
{
    while (WaitFor(m_listen, POLLIN)) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The thread owns `fd` and closes it however `Serve` returns; `Serve` itself must not
        // close it.
        m_connections.emplace_back([this, fd] {
            Serve(fd);
            ::close(fd);
        });
    }
}

bool TestServer::ReadRequest(int fd, std::string& request)
{
    char buffer[65536];
    while (!RequestComplete(m_options.kind, request)) {
        if (!WaitFor(fd, POLLIN))
            return false;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // The zero byte that follows a request line may still be on its way.
    if (m_options.kind != ServerKind::Recorder && request.find('\0') == std::string::npos &&
        WaitFor(fd, POLLIN, 50)) {
        // Taking the late byte also empties the receive buffer: closing a socket with unread data
        // makes Linux reset the connection instead of ending it in order. Failure here does not
        // matter, as the request is already complete.
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0)
            request.append(buffer, static_cast<std::size_t>(got));
    }
    // Only complete requests are recorded, in the order they were finished, and before any answer
    // to them is sent. A test that has received that answer can therefore already find the
    // request.
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
    return true;
}

bool TestServer::SendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        if (!WaitFor(fd, POLLOUT))
            return false;
        // Without `MSG_NOSIGNAL`, writing to a client that has gone would raise SIGPIPE and end
        // the whole test program.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        // Counts what the kernel has accepted, which may be more than the client has read.
        m_sent += static_cast<std::size_t>(sent);
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

void TestServer::Serve(int fd)
{
    const ServerFault fault = m_options.fault;
    if (fault == ServerFault::NeverRead) {
        Hold(fd);
        return;
    }
    if (fault == ServerFault::BytesBeforeRequest &&
        !SendAll(fd, m_options.early.data(), m_options.early.size()))
        return;
    if (fault == ServerFault::ReadLate && !Pause(m_options.pause))
        return;
    std::string request;
    if (!ReadRequest(fd, request))
        return;
    switch (fault) {
    case ServerFault::ResetAfterRequest: {
        // Lingering for zero seconds turns the `close` that follows in the connection's thread
        // into a reset.
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return;
    }
    case ServerFault::CloseWithoutAByte:
        return;
    case ServerFault::Stall:
        Hold(fd);
        return;
    case ServerFault::Trickle:
        for (std::size_t at = 0; at < m_options.answer.size(); at += m_options.trickleBytes) {
            // The last piece may be shorter: 8 bytes at 3 a time go out as 3, 3 and 2. This case
            // sends `answer` and does not consult `respond`.
            const std::size_t n = std::min(m_options.trickleBytes, m_options.answer.size() - at);
            if (!SendAll(fd, m_options.answer.data() + at, n))
                return;
            if (!Pause(m_options.pause))
                return;
        }
        break;
    case ServerFault::Huge: {
        // One block is sent repeatedly instead of building the whole text; the default 10 MiB
        // takes 160 rounds.
        const std::string block(65536, 'x');
        for (std::size_t left = m_options.hugeBytes; left > 0;) {
            const std::size_t n = std::min(left, block.size());
            if (!SendAll(fd, block.data(), n))
                return;
            left -= n;
        }
        break;
    }
    // Also reached by `BytesBeforeRequest`, `ReadLate` and `KeepOpen`, whose difference lies
    // before or after the answer.
    default: {
        const std::string answer = m_options.respond ? m_options.respond(request) : m_options.answer;
        SendAll(fd, answer.data(), answer.size());
        break;
    }
    }
    if (fault == ServerFault::KeepOpen) {
        Hold(fd);
        return;
    }
    ::shutdown(fd, SHUT_WR);
    // Lets the client take everything before the connection goes.
    Hold(fd);
}

// Lets the system choose a free port, then closes the listener so that connections to it are
// refused. Gives 0 when no listener could be opened.
std::uint16_t RefusedPort()
{
    std::uint16_t port = 0;
    const int fd = ListenOn("127.0.0.1", 0, false, port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

UnansweredPort::UnansweredPort(const std::string& address, std::uint16_t port)
{
    // A queue of none: the kernel keeps one finished handshake, and drops the first packet of
    // every connection after it.
    m_listen = ListenOn(address, port, false, m_port, 0);
    if (m_listen < 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    // The first connection takes the single place in the queue and the second presses on a full
    // one. They are non-blocking, since a connect that gets no reply would otherwise hang here.
    for (int i = 0; i < 2; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        // Kept open until the destructor, because the queue must stay full for as long as the port
        // is in use.
        m_fillers.push_back(fd);
    }
    // The fillers' handshakes are done, or dropped, before a test's connection comes.
    pollfd wait{m_fillers.empty() ? -1 : m_fillers.front(), POLLOUT, 0};
    ::poll(&wait, 1, 200);
}

UnansweredPort::~UnansweredPort()
{
    for (int fd : m_fillers)
        ::close(fd);
    if (m_listen >= 0)
        ::close(m_listen);
}

} // namespace fw::test
