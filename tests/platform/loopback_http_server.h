#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fw::test {

// A small HTTP server of the tests on 127.0.0.1: each connection's request head is read and
// handed with the connection to a script that answers it in any way, well-formed or not. It
// serves one connection at a time on a thread of its own and stops when it goes.
class LoopbackHttpServer
{
public:
    class Connection
    {
    public:
        Connection(int fd, const std::atomic<bool>& stopping) : m_fd(fd), m_stopping(stopping) {}
        // Sends bytes as they stand; false once the client has gone.
        bool Send(std::string_view bytes)
        {
            while (!bytes.empty()) {
                const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                if (sent <= 0)
                    return false;
                bytes.remove_prefix(static_cast<std::size_t>(sent));
            }
            return true;
        }
        // Waits without sending, until the client goes, the server stops or the time is up.
        void Stall(std::chrono::milliseconds limit)
        {
            const auto end = std::chrono::steady_clock::now() + limit;
            while (!m_stopping && std::chrono::steady_clock::now() < end) {
                pollfd watch{m_fd, POLLIN, 0};
                if (::poll(&watch, 1, 20) > 0) {
                    char byte = 0;
                    if (::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
                        return;
                }
            }
        }
        // Ends the connection with a reset instead of an orderly close.
        void Reset()
        {
            linger hard{1, 0};
            ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }

    private:
        int m_fd;
        const std::atomic<bool>& m_stopping;
    };

    using Script = std::function<void(Connection& connection, const std::string& request)>;

    // Listens on `port` (0: a free one chosen now).
    explicit LoopbackHttpServer(Script script, unsigned short port = 0) : m_script(std::move(script))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listen, 16) != 0) {
            ::close(m_listen);
            throw std::runtime_error(std::string("test server cannot listen: ") + std::strerror(errno));
        }
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~LoopbackHttpServer()
    {
        m_stopping = true;
        m_thread.join();
        ::close(m_listen);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    unsigned short Port() const { return m_port; }

    // The request heads received so far, in order.
    std::vector<std::string> Requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // An answer of status 200 (or another) with the body and its length.
    static std::string Response(std::string_view body, std::string_view status = "200 OK")
    {
        return "HTTP/1.1 " + std::string(status) +
               "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + std::string(body);
    }

private:
    void Serve()
    {
        while (!m_stopping) {
            pollfd watch{m_listen, POLLIN, 0};
            if (::poll(&watch, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            const std::string request = ReadHead(fd);
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            Connection connection(fd, m_stopping);
            m_script(connection, request);
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }

    // Up to the blank line that ends the head, for at most five seconds.
    std::string ReadHead(int fd)
    {
        std::string head;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_stopping && std::chrono::steady_clock::now() < end &&
               head.find("\r\n\r\n") == std::string::npos && head.find("\n\n") == std::string::npos) {
            pollfd watch{fd, POLLIN, 0};
            if (::poll(&watch, 1, 20) <= 0)
                continue;
            char buffer[1024];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        return head;
    }

    Script m_script;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// A port on 127.0.0.1 that nothing listens on: bound, then closed.
inline unsigned short RefusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace fw::test
