/*
 * Turns the events of a search or download into the state of the buttons, caption, status text and
 * main window title. Each event method rewrites parts of m_view, which the window then reads
 * through View(). Phase and kind together make Busy(), so a method that changes one has to
 * consider the other. Both endings, TransferEnded and Stopped, pass through BecomeIdle and differ
 * in the status they leave.
 */
#include "search/logic/search_session.h"

#include "search/logic/connection_state.h"

namespace fw {
namespace {

const char* ProtocolName(TransferKind kind)
{
    switch (kind) {
    case TransferKind::Https:
        return "HTTPS";
    case TransferKind::Ftp:
        return "FTP";
    default:
        return "HTTP";
    }
}

} // namespace

void SearchSession::SearchStarted(const std::string& server, TransferKind kind)
{
    m_phase = SessionPhase::Searching;
    m_kind = kind;
    m_server = server;
    // StateChanged hands both hosts to GetStateCaption, so the file host of an earlier download is
    // dropped here.
    m_fileHost.clear();
    m_view.searchNowEnabled = false;
    m_view.downloadEnabled = false;
    m_view.stopEnabled = true;
    m_view.caption = "Looking up " + server + "...";
    m_view.status = "Searching " + server + "...";
}

void SearchSession::DownloadStarted(const std::string& title, const std::string& host, TransferKind kind,
                                    bool followingRedirect)
{
    m_phase = followingRedirect ? SessionPhase::FollowingRedirect : SessionPhase::Downloading;
    m_kind = kind;
    m_fileHost = host;
    m_view.searchNowEnabled = false;
    m_view.downloadEnabled = false;
    m_view.stopEnabled = true;
    m_view.caption = "Looking up " + host + "...";
    m_view.status = "Downloading " + title + " over " + ProtocolName(kind);
}

void SearchSession::DownloadWithoutTransfer()
{
    m_phase = SessionPhase::Downloading;
    // With no kind, Busy() stays false although the phase is Downloading.
    m_kind = TransferKind::None;
    m_view.searchNowEnabled = false;
    m_view.downloadEnabled = false;
    m_view.stopEnabled = true;
}

void SearchSession::StateChanged(int state)
{
    m_view.caption = kCaptionPrefix + GetStateCaption(state, m_server, m_fileHost);
    m_view.titleState = GetConnectionStateText(state);
}

void SearchSession::ResultsListed(bool extensionRuleAdded)
{
    m_view.downloadEnabled = extensionRuleAdded;
    m_view.stopEnabled = !extensionRuleAdded;
}

void SearchSession::ServerChanged()
{
    m_view.downloadEnabled = false;
    m_view.stopEnabled = true;
}

void SearchSession::AnswerReceived()
{
    // Clearing the kind alone makes Busy() false, which lets a redirect start its follow-up
    // download.
    m_kind = TransferKind::None;
}

void SearchSession::TransferEnded(const std::optional<std::string>& note)
{
    BecomeIdle();
    m_view.status = note;
}

void SearchSession::Stopped()
{
    BecomeIdle();
    m_view.status.reset();
}

void SearchSession::BecomeIdle()
{
    m_phase = SessionPhase::Idle;
    m_kind = TransferKind::None;
    m_view.searchNowEnabled = true;
    m_view.downloadEnabled = true;
    m_view.stopEnabled = false;
    // The status text is left to the callers, which set it after this.
    StateChanged(CONN_OFFLINE);
}

} // namespace fw
