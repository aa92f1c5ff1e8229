/*
 * Judges answers whose transfer has ended and words the failures the user reads. JudgeFileAnswer
 * tests a file's answer in a fixed order (cut, malformed, redirect, refused, incomplete), and what
 * passes these tests is saved. Redirects go to JudgeRedirect, which has RedirectPage build the
 * list and RedirectTarget pick the entry to fetch next. JudgeQueryAnswer is more lenient and keeps
 * a page that was cut. A FileVerdict starts as Fail, so an early return needs just a message.
 */
#include "search/logic/transfer_outcome.h"

#include "search/logic/file_request.h"
#include "search/logic/link_text.h"
#include "search/logic/search_query.h"

#include <algorithm>
#include <system_error>

namespace fw {
namespace {

// The order of the result list: ASCII letters folded to lower case, then the bytes as they are.
bool ListBefore(const std::string& a, const std::string& b)
{
    auto folded = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    const std::string x = folded(a);
    const std::string y = folded(b);
    // Texts that fold alike are told apart by their bytes: "ABC" comes before "abc", since 'A' is
    // 65 and 'a' is 97.
    return x != y ? x < y : a < b;
}

// The characters that would end the anchor's link early or leave it, written as escapes that
// the link's decoding undoes.
std::string AnchorLink(std::string_view link)
{
    std::string out;
    for (char c : link) {
        switch (c) {
        case '"':
            out += "%22";
            break;
        case '<':
            out += "%3C";
            break;
        case '>':
            out += "%3E";
            break;
        case ' ':
            out += "%20";
            break;
        default:
            // A '%' passes unchanged, so an escape already in the link, such as "%20", is not
            // escaped twice.
            out += c;
        }
    }
    return out;
}

// The Location as an anchor of the page, its file name as its text.
std::string LocationAnchor(std::string_view location)
{
    return "<A HREF=\"" + AnchorLink(location) + "\">" + LastPathComponent(location) + "</A>";
}

} // namespace

std::string FormatMessage(std::string_view format, std::initializer_list<std::string_view> texts)
{
    std::string out;
    auto next = texts.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Inserted texts are not scanned again, so a "%s" inside a host or file name stays
        // literal. "%s of %s" with the one text "3" gives "3 of %s".
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next != texts.end()) {
            out += *next++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string ErrorWords(int posixError)
{
    std::string text = std::generic_category().message(posixError);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string StallMessage(std::string_view host, std::uint64_t bytes, long long seconds)
{
    const std::string period = std::to_string(seconds);
    if (bytes == 0)
        return FormatMessage(kNoAnswerFor, {host, period});
    return FormatMessage(kTooSlow, {host, std::to_string(bytes), period});
}

ResultPage RedirectPage(const HttpAnswer& answer, std::string_view location, std::string_view server,
                        std::string_view country)
{
    ResultPage page = ParseResultPage(ToCrLf(answer.body), server, country, true);
    // The Location is parsed as a page of its own, so its link gets the same treatment as the
    // body's links and the two can be compared.
    const ResultPage own = ParseResultPage(LocationAnchor(location), server, country, true);
    if (own.entries.empty())
        return page;
    const bool listed =
        std::any_of(page.entries.begin(), page.entries.end(),
                    [&own](const SearchResult& entry) { return entry.link == own.entries[0].link; });
    if (!listed) {
        page.entries.insert(page.entries.begin(), own.entries[0]);
        page.extensionRuleAdded = page.extensionRuleAdded || own.extensionRuleAdded;
    }
    return page;
}

std::optional<SearchResult> RedirectTarget(const ResultPage& page, std::string_view location,
                                           std::string_view server)
{
    if (!page.extensionRuleAdded)
        return std::nullopt;
    const ResultPage own = ParseResultPage(LocationAnchor(location), server, "", true);
    if (own.extensionRuleAdded) {
        for (const SearchResult& entry : page.entries) {
            if (entry.link == own.entries.front().link)
                return entry;
        }
    }
    const SearchResult* last = nullptr;
    for (const SearchResult& entry : page.entries) {
        // An entry equal to the last one replaces it, so the later of two equal titles wins. For
        // "b", "A", "B" the order is A, B, b, and "b" stays the last.
        if (last == nullptr || !ListBefore(entry.title, last->title))
            last = &entry;
    }
    return last ? std::optional<SearchResult>(*last) : std::nullopt;
}

FileVerdict JudgeRedirect(const HttpAnswer& answer, const FileTarget& target, int hops,
                          std::string_view server, std::string_view country)
{
    FileVerdict verdict;
    // With a limit of 5, redirects at hops 0 to 4 are followed and the one that arrives at hops 5
    // fails.
    if (hops >= kMaxRedirects) {
        verdict.message = FormatMessage(kTooManyRedirects, {LocalFileName(target.path), target.host});
        return verdict;
    }
    const std::string location =
        ResolveLocation(answer.Header("Location"), target.scheme, target.host, target.path);
    verdict.kind = FileVerdict::Kind::Redirect;
    verdict.page = RedirectPage(answer, location, server, country);
    verdict.next = RedirectTarget(verdict.page, location, server);
    return verdict;
}

FileVerdict JudgeFileAnswer(const HttpAnswer& answer, AnswerEnd end, const FileTarget& target, int hops,
                            std::string_view server, std::string_view country)
{
    FileVerdict verdict;
    const std::string name = LocalFileName(target.path);
    const std::string received = std::to_string(answer.body.size());
    // Tested first, because a cut answer could otherwise be reported as one that ended early or
    // broke off.
    if (end.cutAtLimit) {
        verdict.message = FormatMessage(kDownloadTooLarge, {name, target.host});
        return verdict;
    }
    if (answer.malformed) {
        verdict.message = FormatMessage(kDownloadUnreadable, {target.host, name});
        return verdict;
    }
    if (IsRedirect(answer))
        return JudgeRedirect(answer, target, hops, server, country);
    // An answer without a status line has no status to refuse it and goes on to the framing tests.
    if (answer.hasStatusLine && !answer.Success()) {
        verdict.message = FormatMessage(kDownloadRefused, {name, target.host, answer.statusLine});
        return verdict;
    }
    // The body is whole when its framing says so, or, without framing, when the host closed the
    // connection itself.
    const bool framed = answer.contentLength.has_value() || answer.chunked;
    if (framed && !answer.framedComplete) {
        // A body of 300 bytes with a Content-Length of 1000 reads "ended after 300 of 1000 bytes";
        // a chunked one has no total to name.
        verdict.message = answer.contentLength
                              ? FormatMessage(kDownloadEndedEarly, {name, target.host, received,
                                                                    std::to_string(*answer.contentLength)})
                              : FormatMessage(kDownloadBrokeOff, {name, target.host, received});
        return verdict;
    }
    // Without framing, a reset leaves no way to tell whether the body was whole, so nothing is
    // saved.
    if (!framed && end.brokenOff) {
        verdict.message = FormatMessage(kDownloadBrokeOff, {name, target.host, received});
        return verdict;
    }
    verdict.kind = FileVerdict::Kind::Save;
    verdict.bytes = ExtractPreBlocks(answer.body);
    return verdict;
}

QueryVerdict JudgeQueryAnswer(const HttpAnswer& answer, AnswerEnd end, std::string_view server)
{
    QueryVerdict verdict;
    // The redirect exemption matters for one that CompleteAnswer did not follow, such as a cut
    // one: its page is still listed.
    if (answer.hasStatusLine && !answer.Success() && !IsRedirect(answer)) {
        verdict.failure = FormatMessage(kSearchRefused, {server, answer.statusLine});
        return verdict;
    }
    verdict.page = ToCrLf(answer.body);
    if (end.cutAtLimit)
        verdict.cutNote = FormatMessage(kPageCut, {server});
    return verdict;
}

} // namespace fw
