/*
 * Starts a Python script as a child process, with one pipe on its standard input and another on
 * its standard output. The constructor blocks until the child prints a line, which it takes as the
 * port number, so the port is known once the object exists. The input pipe is never written to:
 * its open write end only marks the parent as alive. Destruction closes that end, then terminates
 * and reaps the child.
 */
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fw::test {

// The tests' real FTP server (tests/platform/ftp_server.py on Debian's pyftpdlib), serving one
// folder on 127.0.0.1 to anonymous logins and to "user" with the password "secret". It stops
// when it goes, and by itself should its test die.
class LoopbackFtpServer
{
public:
    // Serves `folder` on `port` (0: a free one chosen by the server).
    explicit LoopbackFtpServer(const std::filesystem::path& folder, unsigned short port = 0)
    {
        int input[2];
        int output[2];
        // Close-on-exec keeps the child from inheriting the write end of its own input, which
        // would hide the end of file from it; the dup2 copies on 0 and 1 lack the flag and
        // survive.
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipes for the FTP server");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        const std::string script = FW_FTP_SERVER_SCRIPT;
        const std::string root = folder.string();
        const std::string portText = std::to_string(port);
        char* argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                        const_cast<char*>(root.c_str()), const_cast<char*>(portText.c_str()), nullptr};
        const int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        const std::string line = spawned == 0 ? ReadLine(output[0]) : std::string();
        ::close(output[0]);
        if (line.empty()) {
            // A throwing constructor runs no destructor, so the pipe and child are released here.
            Stop();
            throw std::runtime_error("the FTP server did not start (is python3-pyftpdlib installed?)");
        }
        m_port = static_cast<unsigned short>(std::stoi(line));
    }

    ~LoopbackFtpServer() { Stop(); }
    LoopbackFtpServer(const LoopbackFtpServer&) = delete;
    LoopbackFtpServer& operator=(const LoopbackFtpServer&) = delete;

    unsigned short Port() const { return m_port; }

private:
    static std::string ReadLine(int fd)
    {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            pollfd watch{fd, POLLIN, 0};
            // Waits in 50 ms slices so that a silent child cannot outlast the 20-second deadline.
            if (::poll(&watch, 1, 50) <= 0)
                continue;
            char c = 0;
            // End of file, as when the child exits early, gives an empty line, which the
            // constructor treats as a failed start.
            if (::read(fd, &c, 1) != 1)
                return {};
            if (c == '\n')
                return line;
            line += c;
        }
        return {};
    }

    void Stop()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            // A signal may interrupt the wait, so it is repeated until the child is reaped and
            // leaves no zombie.
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        m_pid = -1;
    }

    pid_t m_pid = -1;
    int m_input = -1;
    unsigned short m_port = 0;
};

} // namespace fw::test
