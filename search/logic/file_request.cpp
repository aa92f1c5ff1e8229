/*
 * Does the text work around a download: it writes the request, cuts the preformatted text out of
 * the response and derives a local file name from the remote path. The functions keep no state
 * between calls. LocalFileName relies on ShortenFileName for long names, and FreeFileName asks
 * NumberedFileName for one candidate after another.
 */
#include "search/logic/file_request.h"

#include "search/logic/link_text.h"
#include "search/logic/result_page.h"

#include <algorithm>

namespace fw {

std::string BuildFileRequest(std::string_view path, std::string_view fromAddress, std::string_view host)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string request = "GET ";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // The path is expected in decoded form, since "%" is escaped too: a space becomes "%20",
        // but a "%20" already there would go out as "%2520".
        if (byte <= 0x20 || byte >= 0x7F || c == '%') {
            request += '%';
            request += kHex[byte >> 4];
            request += kHex[byte & 0x0F];
        } else {
            request += c;
        }
    }
    request += " HTTP/1.1\nFrom: ";
    request += fromAddress;
    request += "\nHost: ";
    request += host;
    request += "\nUser-Agent: FRW\n\n";
    return request;
}

std::string ExtractPreBlocks(std::string_view response)
{
    // Tags are searched in the upper-cased copy but the text is cut from the original at the same
    // positions, so both must have the same length.
    const std::string upper = UpperAscii(response);
    std::string blocks;
    for (std::size_t open = upper.find("<PRE>"); open != std::string::npos;) {
        const std::size_t start = open + 5;
        const std::size_t close = upper.find("</PRE>", start);
        if (close == std::string::npos)
            break;
        blocks.append(response.substr(start, close - start));
        blocks += '\n';
        open = upper.find("<PRE>", close);
    }
    return blocks.empty() ? std::string(response) : blocks;
}

std::string LocalFileName(std::string_view remotePath)
{
    const std::string name = LastPathComponent(remotePath);
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (name.empty() || name == "." || name == ".." || control)
        return kFallbackFileName;
    return name.size() > kMaxLocalNameBytes ? ShortenFileName(name, kMaxLocalNameBytes) : name;
}

std::string ShortenFileName(std::string_view name, std::size_t maxBytes)
{
    if (name.size() <= maxBytes)
        return std::string(name);
    const std::size_t dot = name.rfind('.');
    // 17 is the dot and up to 16 bytes. The last test leaves room for at least one byte of stem,
    // and a leading dot does not begin an extension.
    const bool keepExtension =
        dot != std::string_view::npos && dot > 0 && name.size() - dot <= 17 && name.size() - dot < maxBytes;
    const std::string_view extension = keepExtension ? name.substr(dot) : std::string_view();
    // For 210 bytes ending in ".crd" and a limit of 200 the cut starts at 196; it moves back while
    // the first byte dropped is a continuation byte.
    std::size_t cut = maxBytes - extension.size();
    // Back to the first byte of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(name.substr(0, cut)) + std::string(extension);
}

std::string NumberedFileName(const std::string& name, unsigned n)
{
    if (n < 2)
        return name;
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    return stem + " (" + std::to_string(n) + ")" + extension;
}

std::string FreeFileName(const std::string& name, const std::function<bool(const std::string&)>& exists)
{
    // There is no upper bound, so the loop ends only when exists gives false for some candidate.
    for (unsigned n = 1;; ++n) {
        std::string candidate = NumberedFileName(name, n);
        if (!exists(candidate))
            return candidate;
    }
}

} // namespace fw
