// fretwise-tool search: a real query to a search host through the search window's transfer
// socket, with the results listed as `results` lists them.
#include "command.h"
#include "exchange_run.h"
#include "option_values.h"
#include "search/logic/http_answer.h"
#include "search/logic/link_text.h"
#include "search/logic/result_page.h"
#include "search/logic/search_query.h"
#include "search/logic/transfer_outcome.h"
#include "search/search_settings.h"
#include "search_output.h"
#include "search_usage.h"
#include "standard_output.h"
#include "tool_application.h"

#include <cstdio>
#include <string>

namespace fw::tool {
namespace {

// Builds one request from the arguments, runs it and prints the parsed page as JSON. The checks on
// the exchange and on its answer come before the write, so a search they reject prints no JSON.
int RunSearch(Args args)
{
    std::string words;
    std::string server;
    std::string format;
    std::string country = "USA";
    int port = 80;
    // Starts with the default waits of ExchangeRequest, 10 seconds to connect and 30 for a stall,
    // which the options below overwrite.
    ExchangeRequest request;
    bool haveServer = false, haveFormat = false, havePort = false, first = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--server") {
            server = OptionValue(args, i);
            haveServer = true;
        } else if (arg == "--format") {
            format = OptionValue(args, i);
            haveFormat = true;
        } else if (arg == "--country") {
            country = OptionValue(args, i);
        } else if (arg == "--port") {
            port = IntegerOption(arg, OptionValue(args, i), 1, 65535);
            havePort = true;
        } else if (arg == "--timeout") {
            request.stallSeconds = IntegerOption(arg, OptionValue(args, i), 1, 3600);
        } else if (arg == "--connect-timeout") {
            request.connectSeconds = IntegerOption(arg, OptionValue(args, i), 1, 3600);
        } else if (arg.starts_with("--")) {
            throw UsageError("search: unknown option '" + std::string(arg) + "'");
        } else {
            // Words given as separate arguments are joined by blanks, so let it be becomes "let it
            // be". The flag is used instead of testing words for emptiness, so that a blank still
            // follows an empty first argument.
            words += (first ? "" : " ") + std::string(arg);
            first = false;
        }
    }
    if (!haveServer)
        throw UsageError("search: missing --server HOST");
    if (!haveFormat)
        throw UsageError("search: missing --format FORMAT");

    const ToolApplication app;
    const ServerAddress address = ParseServerAddress(server);
    request.secure = address.Secure();
    request.authority = address.authority;
    request.host = address.endpoint.host;
    // A port in the server address wins over --port. Without one, --port counts if it was given;
    // otherwise https takes 443 and http the 80 set above.
    request.port = address.endpoint.port != 0    ? address.endpoint.port
                   : havePort || !request.secure ? static_cast<unsigned>(port)
                                                 : 443u;
    request.query = true;
    request.text = BuildQueryRequest(words, format);
    // Strips the leading "GET " and the closing newline to get the path for HTTPS: "GET /a\n" has
    // 7 characters, so substr(4, 2) leaves "/a".
    request.path = request.text.substr(4, request.text.size() - 5);
    request.from = FileRequestFromAddress(false);
    const ExchangeResult result = RunExchange(request);
    if (!result.error.empty())
        throw Failure(result.error);
    // A reset before any byte of the answer leaves nothing to list.
    if (result.end.brokenOff && result.answer.body.empty() && !result.answer.hasStatusLine)
        throw Failure("the connection to " + server + " broke off");
    const QueryVerdict verdict = JudgeQueryAnswer(result.answer, result.end, server);
    if (verdict.failure)
        throw Failure(*verdict.failure);
    const std::string json =
        ResultPageJson(ParseResultPage(verdict.page, server, country, IsRedirect(result.answer)), server);
    WriteStandardOutput(json);
    // The note goes to standard error so that standard output holds the JSON alone. The status
    // stays 0, since results were listed.
    if (verdict.cutNote)
        std::fprintf(stderr, "fretwise-tool: %s\n", verdict.cutNote->c_str());
    return 0;
}

} // namespace

// The name has to match the word that RunSearchInQtTool hands over, because commands are looked up
// by name.
extern const Command kSearchCommand{"search", kSearchUsage, RunSearch};

} // namespace fw::tool
