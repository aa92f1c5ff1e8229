#pragma once

#include "search/logic/http_answer.h"
#include "search/logic/result_page.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// What becomes of an answer once its transfer has ended: a file to save, a redirect to follow, a
// page of results, or a failure with the message the user reads. The search window and
// fretwise-tool fetch both decide by these rules.
namespace fw {

// The most bytes one answer may have. Far above any result page or chord file; a host that sends
// more is cut off there.
inline constexpr std::uint64_t kMaxAnswerBytes = 4ull * 1024 * 1024;
// Redirects followed one after the other before the download is given up.
inline constexpr int kMaxRedirects = 5;

// The messages of a transfer's end. "%s" stand for the texts given, in order.
inline constexpr const char* kDownloadRefused = "%s could not be downloaded from %s. The server answered: %s";
inline constexpr const char* kDownloadEndedEarly =
    "The download of %s from %s ended after %s of %s bytes; nothing was saved.";
inline constexpr const char* kDownloadBrokeOff =
    "The download of %s from %s broke off after %s bytes; nothing was saved.";
inline constexpr const char* kDownloadTooLarge = "%s from %s is larger than 4 MB and was not saved.";
inline constexpr const char* kDownloadUnreadable =
    "The answer of %s for %s is not a valid HTTP answer; nothing was saved.";
inline constexpr const char* kTooManyRedirects =
    "%s was moved on by %s more than 5 times; nothing was saved.";
inline constexpr const char* kSearchRefused = "The search site %s answered: %s";
inline constexpr const char* kPageCut =
    "The answer of %s passed 4 MB and was cut there: the list shows the results before the cut.";

// The messages of a transfer that could not be made or was given up, and of the saving.
inline constexpr const char* kUnableToLocate = "Unable to locate %s. The sever may be temporarily off-line.";
inline constexpr const char* kCouldNotConnect = "Could not connect to %s: %s";
inline constexpr const char* kConnectTimedOut = "no answer within %s seconds";
inline constexpr const char* kNoValidAnswer = "%s gave no valid answer: %s";
inline constexpr const char* kNoAnswerFor = "No answer from %s for %s seconds; the transfer was given up.";
inline constexpr const char* kTooSlow = "%s sent only %s bytes in %s seconds; the transfer was given up.";
inline constexpr const char* kCannotWriteIn = "Cannot write %s in %s: %s";
inline constexpr const char* kNoSearchSite =
    "No search site is set up. To add one, click Advanced User, enter the server's name and its query "
    "format, and click Save Server Query.";

// `format` with each "%s" replaced by the next of `texts` (an "%s" beyond them stays).
std::string FormatMessage(std::string_view format, std::initializer_list<std::string_view> texts);

// The system's words for an errno value, in lower case as they follow a colon: "permission
// denied", "no space left on device".
std::string ErrorWords(int posixError);

// The message of a transfer given up by the stall rule (StallWatch): `bytes` came from `host`
// in a period of `seconds`.
std::string StallMessage(std::string_view host, std::uint64_t bytes, long long seconds);

// How the connection of an answer ended.
struct AnswerEnd
{
    // The network broke the connection off (a reset) instead of the host closing it.
    bool brokenOff = false;
    // The answer passed kMaxAnswerBytes and was cut there.
    bool cutAtLimit = false;
};

// The file a request asked for: the parts of its link (SplitLink), the host with its port as
// written in the link.
struct FileTarget
{
    std::string scheme;
    std::string host;
    std::string path;
};

struct FileVerdict
{
    enum class Kind
    {
        Save,
        Redirect,
        Fail,
    };
    Kind kind = Kind::Fail;
    // Save: the bytes the file gets, the preformatted blocks or else the body exactly as sent.
    std::string bytes;
    // Redirect: the answer as a result page (the Location among its entries when the extension
    // rule takes it), and the entry to fetch next, if any: the Location's, else the last one of
    // the list's order.
    ResultPage page;
    std::optional<SearchResult> next;
    // Fail: the message.
    std::string message;
};

// Judges the answer to a file request. `hops` counts the redirects already followed for this
// download; `server` and `country` are those of the search (for the redirect's result page).
FileVerdict JudgeFileAnswer(const HttpAnswer& answer, AnswerEnd end, const FileTarget& target, int hops,
                            std::string_view server, std::string_view country);

// Judges a redirect (IsRedirect), to a file request or a query: its result page and the entry to
// fetch next, or, past kMaxRedirects hops, the failure.
FileVerdict JudgeRedirect(const HttpAnswer& answer, const FileTarget& target, int hops,
                          std::string_view server, std::string_view country);

// The answer of a redirect as the result page the list shows (with the redirect flag): the
// body's entries, and in front of them the Location's (its file name as its text) when the body
// does not list it. `location` is a full link (ResolveLocation).
ResultPage RedirectPage(const HttpAnswer& answer, std::string_view location, std::string_view server,
                        std::string_view country);

// The entry of a redirect's page that is fetched next: the one whose link is the Location's,
// else the last of the list's order (display texts without regard to case, then by case);
// none when the extension rule took no entry.
std::optional<SearchResult> RedirectTarget(const ResultPage& page, std::string_view location,
                                           std::string_view server);

// The answer to a query that is no redirect: the page to list, or why there is none.
struct QueryVerdict
{
    // The search site answered with an error status: the message, and no list.
    std::optional<std::string> failure;
    // The body with its line ends made CR LF, as the result-page parser takes it.
    std::string page;
    // The answer passed the size limit: a note for the status window.
    std::optional<std::string> cutNote;
};

QueryVerdict JudgeQueryAnswer(const HttpAnswer& answer, AnswerEnd end, std::string_view server);

} // namespace fw
