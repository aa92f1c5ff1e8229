#pragma once

// A D-Bus daemon of the test's own, with a configuration of its own, listening in a folder of the
// test, and on it, when asked, the fake RealtimeKit service (fw_fake_realtimekit). Both end with
// the object. Needs dbus-daemon (FW_DBUS_DAEMON, empty when the build found none).
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fw::test {

class PrivateBus
{
public:
    explicit PrivateBus(const std::filesystem::path& folder) : m_folder(folder)
    {
        if (std::string(FW_DBUS_DAEMON).empty())
            return;
        const std::filesystem::path config = folder / "bus.conf";
        std::ofstream(config) << "<busconfig>\n"
                                 "  <type>custom</type>\n"
                                 "  <listen>unix:path="
                              << (folder / "bus").string()
                              << "</listen>\n"
                                 "  <auth>EXTERNAL</auth>\n"
                                 "  <policy context=\"default\">\n"
                                 "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                 "    <allow eavesdrop=\"true\"/>\n"
                                 "    <allow own=\"*\"/>\n"
                                 "  </policy>\n"
                                 "</busconfig>\n";
        std::string line;
        m_daemon =
            Spawn({FW_DBUS_DAEMON, "--config-file=" + config.string(), "--nofork", "--print-address=1"},
                  folder / "dbus-daemon.err", line);
        if (m_daemon > 0)
            m_address = line;
    }

    ~PrivateBus()
    {
        for (pid_t pid : {m_service, m_daemon})
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The daemon's address; empty when it did not start.
    const std::string& Address() const { return m_address; }

    // Starts the fake RealtimeKit ("grant" or "refuse") with its two limits; its log of the
    // requests is ServiceLog(). False when it did not come up.
    bool StartRealtimeKit(const std::string& mode, int maxPriority, long long rttimeUsec)
    {
        std::string line;
        m_service = Spawn({FW_FAKE_REALTIMEKIT, m_address, ServiceLog().string(), mode,
                           std::to_string(maxPriority), std::to_string(rttimeUsec)},
                          m_folder / "realtimekit.err", line);
        return m_service > 0 && line == "ready";
    }

    std::filesystem::path ServiceLog() const { return m_folder / "realtimekit.log"; }

    // The lines of the service's log.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        std::ifstream in(ServiceLog());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    // Starts a program, its standard error to a file, and reads the first line it writes on
    // standard output (5 s at most). The daemon reports on standard error what a process without
    // the rights of the system's bus cannot do (such as raising its file limit).
    static pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& errors,
                       std::string& firstLine)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0)
                ::dup2(err, 2);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(out[1]);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        firstLine.clear();
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fd{out[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                break;
            char c;
            if (::read(out[0], &c, 1) != 1 || c == '\n')
                break;
            firstLine += c;
        }
        ::close(out[0]);
        return pid;
    }

    std::filesystem::path m_folder;
    pid_t m_daemon = -1;
    pid_t m_service = -1;
    std::string m_address;
};

} // namespace fw::test
