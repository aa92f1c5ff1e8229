// The search window's session: what each event makes of its buttons, caption, status window and
// the main window's title.
#include "search/logic/connection_state.h"
#include "search/logic/search_session.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fw {
namespace {

// Plays scripted runs of events against a SearchSession and checks after each event what the
// session reports: its phase, its busy flag and its view. Each test passes a list of steps to
// Play, which runs them in order on a single session. A step therefore starts from the state the
// earlier ones left, and moving or removing one can change what later steps should expect.
struct Step
{
    // Printed when a check fails. All steps share the same checks in Play, so this text is what
    // tells which step went wrong.
    const char* what;
    std::function<void(SearchSession&)> event;
    SessionPhase phase;
    // Kept apart from the phase because the two can differ: after AnswerReceived the phase is
    // still Searching, but the session is no longer busy.
    bool busy;
    // Search Now, Download, Stop Download.
    bool searchNow, download, stop;
    // An empty string is not a skip: it demands an empty caption, as at the start of a session.
    const char* caption;               // nullptr: not looked at
    // Compared in every step, unlike the caption and the title, so a step has no way to leave it
    // unchecked.
    std::optional<std::string> status; // nullopt: hidden
    const char* titleState = nullptr;  // nullptr: not looked at
};

// The checks are EXPECTs, so the script runs on after a mismatch. One wrong transition can make
// later steps fail too; read the first failure first.
void Play(const std::vector<Step>& steps)
{
    SearchSession session;
    for (const Step& step : steps) {
        step.event(session);
        const SessionView& view = session.View();
        EXPECT_EQ(session.Phase(), step.phase) << step.what;
        EXPECT_EQ(session.Busy(), step.busy) << step.what;
        EXPECT_EQ(view.searchNowEnabled, step.searchNow) << step.what;
        EXPECT_EQ(view.downloadEnabled, step.download) << step.what;
        EXPECT_EQ(view.stopEnabled, step.stop) << step.what;
        if (step.caption != nullptr) {
            EXPECT_EQ(view.caption, step.caption) << step.what;
        }
        EXPECT_EQ(view.status, step.status) << step.what;
        if (step.titleState != nullptr) {
            EXPECT_EQ(view.titleState, step.titleState) << step.what;
        }
    }
}

using S = SearchSession;
using P = SessionPhase;

// Listing a chord file during the transfer turns Download on and Stop off, while a page without
// one leaves the buttons alone. Download stays on once the search ends.
TEST(SearchSession, ASearchThenADownloadGoThroughTheirStatesAndBackToIdle)
{
    // Both status texts are set when the transfer starts and stay through every StateChanged until
    // TransferEnded. Only the caption and title follow the connection, the caption with the host
    // added and the title without it.
    const std::string searching = "Searching s.example...";
    const std::string downloading = "Downloading SONG (a.crd) over HTTP";
    Play({
        {"at the start", [](S&) {}, P::Idle, false, true, false, false, "", std::nullopt, ""},
        {"a server chosen", [](S& s) { s.ServerChanged(); }, P::Idle, false, true, false, true, "",
         std::nullopt},
        {"Search Now", [](S& s) { s.SearchStarted("s.example", TransferKind::Http); }, P::Searching, true,
         false, false, true, "Looking up s.example...", searching},
        {"connecting", [](S& s) { s.StateChanged(CONN_CONNECTING_QUERY); }, P::Searching, true, false, false,
         true, "Searching Internet : Connecting to query host s.example", searching,
         "Connecting to query host"},
        {"receiving", [](S& s) { s.StateChanged(CONN_RECEIVING_QUERY); }, P::Searching, true, false, false,
         true, "Searching Internet : Receiving query response from s.example", searching,
         "Receiving query response"},
        {"a page without chord files", [](S& s) { s.ResultsListed(false); }, P::Searching, true, false, false,
         true, nullptr, searching},
        {"a page with chord files", [](S& s) { s.ResultsListed(true); }, P::Searching, true, false, true,
         false, nullptr, searching},
        {"the answer is in", [](S& s) { s.TransferEnded(); }, P::Idle, false, true, true, false,
         "Searching Internet : Off-Line", std::nullopt, "Off-Line"},
        {"a download",
         [](S& s) { s.DownloadStarted("SONG (a.crd)", "f.example", TransferKind::Http, false); },
         P::Downloading, true, false, false, true, "Looking up f.example...", downloading},
        {"awaiting the file", [](S& s) { s.StateChanged(CONN_AWAITING_FILE); }, P::Downloading, true, false,
         false, true, "Searching Internet : Awaiting file from f.example", downloading, "Awaiting file"},
        {"the file is in", [](S& s) { s.TransferEnded(); }, P::Idle, false, true, true, false,
         "Searching Internet : Off-Line", std::nullopt, "Off-Line"},
    });
}

// AnswerReceived clears busy but keeps the phase, the status and the disabled Search Now, so no
// new search can slip in before the follow-up. The last argument of DownloadStarted selects
// FollowingRedirect over Downloading. Stopped leaves the same idle view as TransferEnded.
TEST(SearchSession, ARedirectIsFollowedAsATransferAndAStopEndsAnyOne)
{
    Play({
        {"Search Now", [](S& s) { s.SearchStarted("https://s.example", TransferKind::Https); }, P::Searching,
         true, false, false, true, "Looking up https://s.example...", "Searching https://s.example..."},
        {"the redirect is in", [](S& s) { s.AnswerReceived(); }, P::Searching, false, false, false, true,
         nullptr, "Searching https://s.example..."},
        {"its page lists a chord file", [](S& s) { s.ResultsListed(true); }, P::Searching, false, false, true,
         false, nullptr, "Searching https://s.example..."},
        {"its follow-up",
         [](S& s) { s.DownloadStarted("A (a.crd)", "f.example:8443", TransferKind::Https, true); },
         P::FollowingRedirect, true, false, false, true, "Looking up f.example:8443...",
         "Downloading A (a.crd) over HTTPS"},
        {"Stop Download", [](S& s) { s.Stopped(); }, P::Idle, false, true, true, false,
         "Searching Internet : Off-Line", std::nullopt, "Off-Line"},
        {"an FTP download",
         [](S& s) { s.DownloadStarted("T (t.crd)", "ftp.example", TransferKind::Ftp, false); },
         P::Downloading, true, false, false, true, nullptr, "Downloading T (t.crd) over FTP"},
        {"it fails", [](S& s) { s.TransferEnded(); }, P::Idle, false, true, true, false, nullptr,
         std::nullopt},
    });
}

// DownloadWithoutTransfer enters Downloading without being busy and without a status, and Stopped
// brings it back to Idle. A text given to TransferEnded stays in the status window after the
// session is idle, where a plain TransferEnded hides the window.
TEST(SearchSession, ADownloadWithNothingToFetchWaitsForStopAndACutPageLeavesItsNote)
{
    Play({
        {"nothing to fetch", [](S& s) { s.DownloadWithoutTransfer(); }, P::Downloading, false, false, false,
         true, nullptr, std::nullopt},
        {"Stop Download", [](S& s) { s.Stopped(); }, P::Idle, false, true, true, false, nullptr,
         std::nullopt},
        {"a search", [](S& s) { s.SearchStarted("s.example", TransferKind::Http); }, P::Searching, true,
         false, false, true, nullptr, "Searching s.example..."},
        {"its page was cut", [](S& s) { s.TransferEnded("cut at 4 MB"); }, P::Idle, false, true, true, false,
         nullptr, "cut at 4 MB"},
    });
}

} // namespace
} // namespace fw
