#pragma once

#include <string>
#include <string_view>

// The address of a new program ("scheme://host/path") and the words about its size.
namespace fw {

struct UpdateAddress
{
    std::string scheme; // as written; compared without regard to case by its users
    std::string host;
    std::string path; // from the "/" after the host on
};

// The scheme is the text before the first "//" less its last character (the colon); the host
// runs to the next "/", and the path is the rest from that "/" on. When no "/" follows the host,
// the host is empty and the path is all of it (the transfer then fails); without "//" the scheme
// is empty. A port after the host is not recognised: it stays part of the host.
UpdateAddress SplitUpdateAddress(std::string_view address);

// True when the scheme names HTTP ("http" in any case); IsFtpScheme likewise.
bool IsHttpScheme(std::string_view scheme);
bool IsFtpScheme(std::string_view scheme);

// True for an address that a web browser may be given: "http://" or "https://" in any case.
bool IsWebAddress(std::string_view address);

// "Downloaded file is corrupt\nLength %dk should be %dk": both sizes in whole kilobytes, the
// remainder dropped (so 1,535 and 2,047 bytes both read 1k).
std::string CorruptSizeMessage(long long actualBytes, long long expectedBytes);

// "Downloaded %d of %d bytes".
std::string DownloadProgressText(long long receivedBytes, long long expectedBytes);

// "Reading FILE %s from %s:%d".
std::string ReadingFileText(std::string_view path, std::string_view host, int port);

} // namespace fw
