#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a start hands to the program already running: the files to open and the token with which
// the desktop lets that program's window come to the front.
namespace fw::platform {

struct InstanceMessage
{
    std::vector<std::string> files; // full paths, in the order given
    std::string activationToken;    // XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID; may be empty
    bool operator==(const InstanceMessage&) const = default;
};

// The largest message either side accepts: far beyond any command line.
inline constexpr std::size_t kMaxInstanceMessageBytes = 1 << 20;

// The bytes of one message: a header line "fretwise-open 1 N\n" with the byte count N of the body,
// then the body: the token and each file, every one ended by a NUL byte. A path may hold any
// byte but NUL, which no path holds.
std::string EncodeInstanceMessage(const InstanceMessage& message);

// How much of `bytes` a whole message takes: 0 while the header or the body is incomplete, or
// nothing when the bytes can never become a message (another header, a body over the limit).
std::optional<std::size_t> InstanceMessageLength(std::string_view bytes);

// The message in `bytes`, which must be exactly one whole message; nothing for any other bytes.
std::optional<InstanceMessage> DecodeInstanceMessage(std::string_view bytes);

// The answer of the running program once it has taken a message.
inline constexpr std::string_view kInstanceMessageTaken = "taken\n";

} // namespace fw::platform
