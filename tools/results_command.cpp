// fretwise-tool results and query: the search window's text work from a shell.
#include "command.h"
#include "json_text.h"
#include "option_values.h"
#include "search/logic/result_page.h"
#include "search/logic/search_query.h"
#include "search_output.h"
#include "standard_output.h"

#include <string>
#include <vector>

namespace fw::tool {
namespace {

// Options and the file name may come in any order, so the checks for what is missing wait until
// the loop has seen every argument. The parsed page and the HOST given here both go to
// ResultPageJson, which needs the host to work out each entry's url.
int RunResults(Args args)
{
    std::vector<std::string_view> files;
    std::string_view server;
    std::string_view country = "USA";
    bool redirect = false;
    // Kept apart from the text of `server`, so that a host given as an empty argument still counts
    // as given.
    bool haveServer = false;
    // The loop moves on by one argument a turn and relies on OptionValue to step `i` onto the
    // value; otherwise HOST in `--server HOST` would be taken for a file as well.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--server") {
            server = OptionValue(args, i);
            haveServer = true;
        } else if (arg == "--country") {
            country = OptionValue(args, i);
        } else if (arg == "--redirect") {
            redirect = true;
        } else if (arg.starts_with("--")) {
            throw UsageError("results: unknown option '" + std::string(arg) + "'");
        } else {
            // Only a double dash marks an option, so a lone `-` lands here and reaches ReadPage as
            // standard input.
            files.push_back(arg);
        }
    }
    if (files.size() != 1)
        throw UsageError("results: give one FILE (or - for standard input)");
    if (!haveServer)
        throw UsageError("results: missing --server HOST");
    // RunSearch passes its live answer through ToCrLf too, so the parser gets saved and fetched
    // pages in the same form.
    const std::string page = ToCrLf(ReadPage(files.front()));
    const std::string json = ResultPageJson(ParseResultPage(page, server, country, redirect), server);
    WriteStandardOutput(json);
    return 0;
}

int RunQuery(Args args)
{
    std::string words;
    std::string_view format;
    bool haveFormat = false;
    bool first = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--format") {
            format = OptionValue(args, i);
            haveFormat = true;
        } else if (arg.starts_with("--")) {
            throw UsageError("query: unknown option '" + std::string(arg) + "'");
        } else {
            // Arguments are joined by one blank: `blue moon` and `"blue moon"` give the same
            // words. The flag, not words.empty(), decides on the blank, so an empty first argument
            // is still followed by one.
            words += (first ? "" : " ") + std::string(arg);
            first = false;
        }
    }
    if (!haveFormat)
        throw UsageError("query: missing --format FORMAT");
    std::string out;
    AppendJsonString(out, BuildQueryRequest(words, format));
    out += '\n';
    WriteStandardOutput(out);
    return 0;
}

} // namespace

// A const object at namespace scope is local to its file unless it is declared extern; without the
// word no other file could link to the command.
extern const Command kResultsCommand{
    "results",
    "usage: fretwise-tool results FILE --server HOST [--country NAME] [--redirect]\n"
    "  The chord files a saved result page (FILE, or - for standard input) lists, as the search\n"
    "  window finds them on an answer from HOST: one JSON object\n"
    "  {\"entries\":[{\"title\",\"link\",\"url\",\"scheme\"}],\"extensionRule\":true|false}, entries in "
    "page\n"
    "  order, url and scheme as the link is fetched. --country picks the mirror on tabular pages\n"
    "  (default USA); --redirect parses the page as a redirect answer.\n",
    RunResults};

extern const Command kQueryCommand{
    "query",
    "usage: fretwise-tool query WORDS... --format FORMAT\n"
    "  The request line a search for WORDS sends with the query format FORMAT (its first %s\n"
    "  takes the words, with + for every blank), as a JSON string.\n",
    RunQuery};

} // namespace fw::tool
