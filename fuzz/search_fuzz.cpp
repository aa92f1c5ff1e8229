// Arbitrary bytes as a search host's answer: the result-page parser, link normalisation, percent
// decoding and file names must not fail, must stay within the input's bounds, and the parser and
// the decoder must give exactly what the plain implementation of the same rules gives.
#include "search/logic/file_request.h"
#include "search/logic/link_text.h"
#include "search/logic/result_page.h"
#include "search/reference_search.h" // tests/search

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "search text logic failed: %s\n", what);
        std::abort();
    }
}

bool IsSuffix(std::string_view part, std::string_view whole)
{
    return part.size() <= whole.size() && whole.substr(whole.size() - part.size()) == part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool redirect = data[0] & 1;
    const std::string server = (data[0] & 2) ? "archive.QWERTY.example" : "songs.example";
    const std::string country = (data[0] & 4) ? "usa" : "";
    const std::string page(reinterpret_cast<const char*>(data + 1), size - 1);
    const fw::LinkHosts hosts{"songs.example", "archive.QWERTY.example", "print.archive.example"};

    const fw::ResultPage result = fw::ParseResultPage(page, server, country, redirect);
    const fw::ResultPage plain = fw::reference::ParseResultPage(page, server, country, redirect);
    Require(result.entries == plain.entries, "parser against the plain rules");
    Require(result.extensionRuleAdded == plain.extensionRuleAdded, "extension rule flag");
    Require(result.entries.size() <= page.size() / 8 + 1, "more entries than anchors");
    for (const fw::SearchResult& entry : result.entries) {
        Require(entry.link.size() <= std::min(page.size(), fw::kMaxLinkLength) + server.size() + 8,
                "link length");
        Require(entry.title.size() <= fw::kMaxTitleLength + fw::kMaxLinkLength + 3, "title length");
        const fw::NormalisedLink normalised = fw::NormaliseLink(entry.link, server, hosts);
        // At most a scheme and "?print=1" more; the print host is the shorter name.
        Require(normalised.link.size() <= entry.link.size() + 15, "normalised link");
        const fw::LinkParts parts = fw::SplitLink(normalised.link);
        Require(parts.host.size() + parts.path.size() <= normalised.link.size(), "link parts");
        Require(fw::LocalFileName(parts.path).size() <= parts.path.size() + 8, "local file name");
    }

    const std::string decoded = fw::PercentDecode(page);
    Require(decoded == fw::reference::PercentDecode(page), "decoder against whole passes");
    Require(decoded.size() <= page.size(), "decoding never lengthens");
    Require(IsSuffix(fw::FileNameOf(page), page), "file name is a suffix");
    const fw::NormalisedLink link = fw::NormaliseLink(page, server, hosts);
    Require(link.link.size() <= page.size() + 15 && link.scheme.size() <= page.size() + 4, "normalised page");
    const std::string blocks = fw::ExtractPreBlocks(page);
    Require(blocks.size() <= page.size(), "preformatted blocks");
    return 0;
}
