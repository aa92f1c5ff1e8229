#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The text work of a chord file download: the HTTP request, the cut to preformatted blocks and
// the local file's name.
namespace fw {

// "GET <path> HTTP/1.1\nFrom: <from>\nHost: <host>\nUser-Agent: FRW\n\n". The path is written as
// a request line can carry it: spaces, control bytes, "%" and bytes above 0x7E are sent as
// "%XX" escapes, so a decoded link can neither break the line nor add header lines.
std::string BuildFileRequest(std::string_view path, std::string_view fromAddress, std::string_view host);

// The text of every "<PRE>" ... "</PRE>" block (tags in any case, the text as it is), each
// followed by "\n"; the whole response when it has no complete block.
std::string ExtractPreBlocks(std::string_view response);

// The name a fetched file gets in its folder: one path component, the text after the last "/" or
// backslash of the remote path, or "temp.crd" when that cannot name a plain file there (empty,
// ".", "..", or holding a control byte). So a remote path can never name a file outside the
// folder, whatever separators, ".." or absolute parts it holds.
// A name longer than kMaxLocalNameBytes is shortened (ShortenFileName), so that it, its
// numbered forms and the temporary file beside it all fit the file system's limit.
std::string LocalFileName(std::string_view remotePath);

// Bytes a local name may have: below the 255 of Linux file systems by room for " (99999)" and a
// temporary file's ".partXXXXXX".
inline constexpr std::size_t kMaxLocalNameBytes = 200;

// `name` cut to at most `maxBytes` bytes: its stem is shortened, never inside a UTF-8
// character, and its extension (the last "." and up to 16 bytes after it) kept.
std::string ShortenFileName(std::string_view name, std::size_t maxBytes);

// `name` numbered: "stem (n).ext" ("a.b (2).txt", "README (2)", ".hidden (2)"); `name` itself for n
// below 2.
std::string NumberedFileName(const std::string& name, unsigned n);

// `name` when `exists` says it is free, else the first free "stem (2).ext", "stem (3).ext", ...
std::string FreeFileName(const std::string& name, const std::function<bool(const std::string&)>& exists);

inline constexpr const char* kFallbackFileName = "temp.crd";

} // namespace fw
