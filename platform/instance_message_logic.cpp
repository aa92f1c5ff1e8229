#include "platform/instance_message_logic.h"

#include <charconv>

namespace fw::platform {
namespace {

constexpr std::string_view kHeader = "fretwise-open 1 ";
// The header with the longest count the limit allows.
constexpr std::size_t kMaxHeaderBytes = 32;

} // namespace

std::string EncodeInstanceMessage(const InstanceMessage& message)
{
    std::string body = message.activationToken;
    body += '\0';
    for (const std::string& file : message.files) {
        body += file;
        body += '\0';
    }
    return std::string(kHeader) + std::to_string(body.size()) + "\n" + body;
}

std::optional<std::size_t> InstanceMessageLength(std::string_view bytes)
{
    const std::size_t known = std::min(bytes.size(), kHeader.size());
    if (bytes.substr(0, known) != kHeader.substr(0, known))
        return std::nullopt;
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos)
        return bytes.size() > kMaxHeaderBytes ? std::nullopt : std::optional<std::size_t>(0);
    const std::string_view count = bytes.substr(kHeader.size(), newline - kHeader.size());
    std::size_t body = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), body);
    if (count.empty() || error != std::errc() || end != count.data() + count.size() ||
        body > kMaxInstanceMessageBytes)
        return std::nullopt;
    const std::size_t whole = newline + 1 + body;
    return bytes.size() >= whole ? whole : 0;
}

std::optional<InstanceMessage> DecodeInstanceMessage(std::string_view bytes)
{
    const std::optional<std::size_t> length = InstanceMessageLength(bytes);
    if (!length || *length == 0 || *length != bytes.size())
        return std::nullopt;
    std::string_view body = bytes.substr(bytes.find('\n') + 1);
    if (body.empty() || body.back() != '\0')
        return std::nullopt;
    InstanceMessage message;
    bool first = true;
    while (!body.empty()) {
        const std::size_t nul = body.find('\0');
        const std::string_view field = body.substr(0, nul);
        if (first)
            message.activationToken = field;
        else if (field.empty())
            return std::nullopt; // no file has an empty name
        else
            message.files.emplace_back(field);
        first = false;
        body.remove_prefix(nul + 1);
    }
    return message;
}

} // namespace fw::platform
