/*
 * Loads a search page as raw bytes and writes parsed results as a JSON object. ReadPage takes in
 * the whole input before anything is parsed. ResultPageJson then walks the entries in page order,
 * normalises each link for the server and sends every text through AppendJsonText. That function
 * tests the text as UTF-8 first and picks the way of writing it accordingly, so one badly encoded
 * title does not change how the others are written.
 */
#include "search_output.h"

#include "command.h"
#include "json_text.h"
#include "search/logic/link_text.h"
#include "search/search_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace fw::tool {
namespace {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms and 80 to BF are continuation bytes, so none
        // of them may begin a character.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // E0 A0 80 is U+0800, the first character that needs three bytes; a smaller second
            // byte would be overlong. ED stops at 9F because ED A0 80 would be U+D800, the first
            // surrogate.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte
            // range.
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A character cut off by the end of the text is refused before the loop below could read
        // past it.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

std::string ReadAll(std::FILE* file, const std::string& shownName)
{
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
    if (std::ferror(file))
        throw Failure("cannot read " + shownName + ": " + std::strerror(errno));
    return bytes;
}

} // namespace

std::string ReadPage(std::string_view path)
{
    if (path == "-")
        return ReadAll(stdin, "standard input");
    const std::string name(path);
    // The pointer closes the file also when ReadAll throws, while standard input above is left
    // open.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"), &std::fclose);
    if (!file)
        throw Failure("cannot open " + name + ": " + std::strerror(errno));
    return ReadAll(file.get(), name);
}

void AppendJsonText(std::string& out, std::string_view text)
{
    if (!IsUtf8(text)) {
        AppendJsonString(out, text);
        return;
    }
    out += '"';
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters below.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    out += '"';
}

std::string ResultPageJson(const ResultPage& page, std::string_view server)
{
    const LinkHosts hosts = LinkHostsFromSettings(false);
    std::string out = "{\"entries\":[";
    for (std::size_t i = 0; i < page.entries.size(); ++i) {
        const SearchResult& entry = page.entries[i];
        const NormalisedLink url = NormaliseLink(entry.link, server, hosts);
        out += i == 0 ? "{" : ",{";
        out += "\"title\":";
        AppendJsonText(out, entry.title);
        out += ",\"link\":";
        AppendJsonText(out, entry.link);
        out += ",\"url\":";
        AppendJsonText(out, url.link);
        out += ",\"scheme\":";
        AppendJsonText(out, url.scheme);
        out += "}";
    }
    out += "],\"extensionRule\":";
    out += page.extensionRuleAdded ? "true" : "false";
    out += "}\n";
    return out;
}

} // namespace fw::tool
