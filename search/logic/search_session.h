#pragma once

#include <optional>
#include <string>

// The search window's rules for its buttons, caption, status window and the main window's title,
// in one place: the window tells the session what happens, and shows what the session's view
// says.
namespace fw {

// How a transfer runs: the transfer socket (plain HTTP), or a worker thread (HTTPS, FTP).
enum class TransferKind
{
    None,
    Http,
    Https,
    Ftp,
};

enum class SessionPhase
{
    Idle,
    Searching,
    FollowingRedirect,
    Downloading,
};

// What the window shows.
struct SessionView
{
    bool searchNowEnabled = true;
    bool downloadEnabled = false;
    bool stopEnabled = false;
    // The window's caption; empty until the first transfer (the template's caption stays).
    std::string caption;
    // The status window's text, or hidden.
    std::optional<std::string> status;
    // The main window title's state text (GetConnectionStateText); empty until the first transfer.
    std::string titleState;
};

class SearchSession
{
public:
    // Search Now was accepted for the server box's text, asked over `kind` (Http or Https).
    void SearchStarted(const std::string& server, TransferKind kind);
    // A download of the result titled `title` starts from `host` (as its link writes it), or
    // follows the redirect that the last answer was.
    void DownloadStarted(const std::string& title, const std::string& host, TransferKind kind,
                         bool followingRedirect);
    // A download that has nothing to fetch (no result selected, a scheme it cannot fetch): the
    // buttons stay as a transfer sets them until Stop Download, with no transfer running.
    void DownloadWithoutTransfer();
    // The running transfer is in a new state (CONN_...).
    void StateChanged(int state);
    // An answer was listed; the file-extension rule enables Download and disables Stop Download.
    void ResultsListed(bool extensionRuleAdded);
    // A server was chosen or typed: the list is empty, Download disabled, Stop Download enabled.
    void ServerChanged();
    // The transfer's answer is in: no transfer runs while the window lists, saves or follows it;
    // the buttons stay as they are until TransferEnded or the next transfer.
    void AnswerReceived();
    // The transfer ended, however it did; `note` stays in the status window.
    void TransferEnded(const std::optional<std::string>& note = std::nullopt);
    void Stopped();

    SessionPhase Phase() const { return m_phase; }
    TransferKind Kind() const { return m_kind; }
    // A transfer runs: Search Now and Download are refused with "Connection busy...".
    bool Busy() const { return m_phase != SessionPhase::Idle && m_kind != TransferKind::None; }
    const SessionView& View() const { return m_view; }

    static constexpr const char* kCaptionPrefix = "Searching Internet : ";

private:
    void BecomeIdle();

    SessionPhase m_phase = SessionPhase::Idle;
    TransferKind m_kind = TransferKind::None;
    std::string m_server;
    std::string m_fileHost;
    SessionView m_view;
};

} // namespace fw
