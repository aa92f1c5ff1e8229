/*
 * Reads a whole song from a file or standard input and returns its bytes with every lone carriage
 * return completed to CR LF, while line feeds that stand alone stay as they are.
 */
#include "song_input.h"

#include "command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace fw::tool {
namespace {

std::string ReadAll(std::FILE* file, std::string_view shownName)
{
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    if (std::ferror(file))
        throw Failure("cannot read " + std::string(shownName) + ": " + std::strerror(errno));
    return bytes;
}

} // namespace

// Counts first, so that a text without lone carriage returns comes back without being rebuilt and
// any other gets its exact size reserved. "a\rb\r\n" has one lone return and grows from 5 to 6
// bytes; one at the very end of the text counts as lone too.
std::string CompleteLoneCarriageReturns(std::string text)
{
    std::size_t lone = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            ++lone;
    if (lone == 0)
        return text;
    std::string out;
    out.reserve(text.size() + lone);
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            out.push_back('\n');
    }
    return out;
}

std::string ReadSongText(std::string_view path)
{
    if (path == "-")
        return CompleteLoneCarriageReturns(ReadAll(stdin, "standard input"));
    const std::string name(path);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"), &std::fclose);
    if (!file)
        throw Failure("cannot open " + name + ": " + std::strerror(errno));
    return CompleteLoneCarriageReturns(ReadAll(file.get(), name));
}

} // namespace fw::tool
