// fretwise-tool fetch: one result link downloaded as the search window downloads it.
#include "command.h"
#include "exchange_run.h"
#include "fetch_usage.h"
#include "option_values.h"
#include "search/download_file.h"
#include "search/ftp_fetch.h"
#include "search/logic/file_request.h"
#include "search/logic/link_text.h"
#include "search/logic/result_page.h"
#include "search/logic/stall_watch.h"
#include "search/logic/transfer_outcome.h"
#include "search/search_settings.h"
#include "standard_output.h"
#include "support/logic/ascii_case.h"
#include "tool_application.h"

#include <filesystem>
#include <string>

namespace fw::tool {
namespace {

// RunFetch makes the folder absolute before Save or FetchByFtp sees it, so they write to, and name
// in errors, a full path.
struct FetchOptions
{
    std::string link;
    std::filesystem::path folder;
    std::string server;
    int stallSeconds = 30;
    int connectSeconds = 10;
};

// The local name's file written into the folder, or the failure thrown.
std::filesystem::path Save(const FetchOptions& options, const std::string& path, const std::string& bytes)
{
    const std::string name = LocalFileName(path);
    const SavedDownload saved = SaveNewFile(options.folder, name, bytes);
    if (saved.error != 0)
        throw Failure(
            FormatMessage(kCannotWriteIn, {name, options.folder.string(), ErrorWords(saved.error)}));
    return saved.path;
}

// The transfer writes straight to the local file, unlike Save, which is given the whole content as
// bytes. The result is checked stage by stage (client start, login, local write, remote file), so
// the message tells of the earliest stage that failed.
std::filesystem::path FetchByFtp(const FetchOptions& options, const LinkParts& parts)
{
    const HostAndPort endpoint = SplitHostPort(parts.host);
    FtpFetchRequest request;
    request.options = platform::DefaultInternetOptions("Getting Chord File");
    request.options.connectTimeoutSeconds = options.connectSeconds;
    request.options.stallTimeoutSeconds = options.stallSeconds;
    request.options.stallFloorBytes = StallWatch::kStallFloorBytes;
    // A port of 0 means that the link names none, and 21 is used; host:2121 keeps 2121.
    request.login = {endpoint.host, endpoint.port != 0 ? endpoint.port : 21u, "anonymous",
                     AnonymousFtpAddress(false), false};
    request.path = parts.path;
    std::error_code ec;
    std::filesystem::create_directories(options.folder, ec);
    request.localFile = FreePathIn(options.folder, LocalFileName(parts.path));
    const FtpFetchResult result = RunFtpFetch(request, {});
    if (result.session != platform::InternetStatus::Ok)
        throw Failure("the internet client could not be started");
    if (!result.loggedIn)
        throw Failure(result.loginError.empty() ? "Could not log in to " + parts.host : result.loginError);
    if (result.localError != 0)
        throw Failure(
            FormatMessage(kCannotWriteIn, {request.localFile.filename().string(), options.folder.string(),
                                           ErrorWords(result.localError)}));
    if (!result.fetched)
        throw Failure(std::string(result.listed ? "Cannot get file" : "Cannot find file") + ": " +
                      result.errorText);
    return request.localFile;
}

// Reads the options, then follows the link from hop to hop until a file is saved or something
// throws. Wrong arguments throw UsageError, which main turns into status 2; a failed download
// throws Failure, which gives 1.
int RunFetch(Args args)
{
    FetchOptions options;
    bool haveLink = false, haveFolder = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--folder") {
            // OptionValue moves i on to the value: with --folder at 0 and its value at 1, the loop
            // goes on at 2. The value's form is not examined, so a word beginning with "--" is
            // taken as the folder too.
            options.folder = std::string(OptionValue(args, i));
            haveFolder = true;
        } else if (arg == "--server") {
            options.server = OptionValue(args, i);
        } else if (arg == "--timeout") {
            options.stallSeconds = IntegerOption(arg, OptionValue(args, i), 1, 3600);
        } else if (arg == "--connect-timeout") {
            options.connectSeconds = IntegerOption(arg, OptionValue(args, i), 1, 3600);
        } else if (arg.starts_with("--")) {
            throw UsageError("fetch: unknown option '" + std::string(arg) + "'");
        } else if (!haveLink) {
            options.link = arg;
            haveLink = true;
        } else {
            throw UsageError("fetch: give one LINK");
        }
    }
    if (!haveLink)
        throw UsageError("fetch: missing LINK");
    std::error_code ec;
    if (!haveFolder)
        options.folder = std::filesystem::current_path(ec);
    options.folder = std::filesystem::absolute(options.folder, ec);

    // Made once the arguments are accepted and before the first exchange, since the event loop in
    // ExchangeRun needs an application object.
    const ToolApplication app;
    const LinkHosts hosts = LinkHostsFromSettings(false);
    std::string link = NormaliseLink(options.link, options.server, hosts).link;
    // Each turn handles one link: an FTP file or a saved answer returns, and a redirect sets the
    // link for the next turn. The loop has no limit of its own; JudgeFileAnswer is given hops,
    // which is 0 for the first request and 1 after one redirect.
    for (int hops = 0;; ++hops) {
        const LinkParts parts = SplitLink(link);
        // The scheme is tested anew on each turn, so an http link may lead on to https or ftp.
        if (EqualsIgnoringCase(parts.scheme, "ftp")) {
            WriteStandardOutput(FetchByFtp(options, parts).string() + "\n");
            return 0;
        }
        const bool secure = EqualsIgnoringCase(parts.scheme, "https");
        if (!secure && !EqualsIgnoringCase(parts.scheme, "http"))
            throw Failure("Unsupported protocol: " + link);
        const HostAndPort endpoint = SplitHostPort(parts.host);
        ExchangeRequest request;
        request.secure = secure;
        request.authority = parts.host;
        request.host = endpoint.host;
        // With no port in the link, https gets 443 and http gets 80; host:8080 keeps 8080 under
        // either scheme.
        request.port = endpoint.port != 0 ? endpoint.port : secure ? 443u : 80u;
        request.query = false;
        request.path = parts.path;
        request.from = FileRequestFromAddress(false);
        request.text = BuildFileRequest(parts.path, request.from, parts.host);
        request.connectSeconds = options.connectSeconds;
        request.stallSeconds = options.stallSeconds;
        const ExchangeResult result = RunExchange(request);
        if (!result.error.empty())
            throw Failure(result.error);
        const FileVerdict verdict =
            JudgeFileAnswer(result.answer, result.end, FileTarget{parts.scheme, parts.host, parts.path}, hops,
                            options.server, "USA");
        if (verdict.kind == FileVerdict::Kind::Fail)
            throw Failure(verdict.message);
        if (verdict.kind == FileVerdict::Kind::Save) {
            // The name comes from this turn's path, not from the link first typed: when /get leads
            // to /songs/a.crd, LocalFileName is given the second.
            WriteStandardOutput(Save(options, parts.path, verdict.bytes).string() + "\n");
            return 0;
        }
        if (!verdict.next)
            throw Failure("The redirect from " + parts.host + " leads to no chord file; nothing was saved.");
        // A redirect's link passes through the same rewriting as the typed one, with the same
        // server and hosts.
        link = NormaliseLink(verdict.next->link, options.server, hosts).link;
    }
}

} // namespace

extern const Command kFetchCommand{"fetch", kFetchUsage, RunFetch};

} // namespace fw::tool
