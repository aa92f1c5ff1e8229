#include "update_address.h"

#include "support/logic/ascii_case.h"

namespace fw {

UpdateAddress SplitUpdateAddress(std::string_view address)
{
    UpdateAddress split;
    const std::size_t slashes = address.find("//");
    if (slashes == std::string_view::npos) {
        split.path = std::string(address);
        return split;
    }
    split.scheme = std::string(address.substr(0, slashes == 0 ? 0 : slashes - 1));
    const std::string_view rest = address.substr(slashes + 2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        split.path = std::string(rest);
        return split;
    }
    split.host = std::string(rest.substr(0, slash));
    split.path = std::string(rest.substr(slash));
    return split;
}

bool IsHttpScheme(std::string_view scheme)
{
    // The whole scheme has to match, so "https" is not accepted.
    return EqualsIgnoringCase(scheme, "http");
}

bool IsFtpScheme(std::string_view scheme)
{
    return EqualsIgnoringCase(scheme, "ftp");
}

bool IsWebAddress(std::string_view address)
{
    return StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://");
}

std::string CorruptSizeMessage(long long actualBytes, long long expectedBytes)
{
    return "Downloaded file is corrupt\nLength " + std::to_string(actualBytes / 1024) + "k should be " +
           std::to_string(expectedBytes / 1024) + "k";
}

std::string DownloadProgressText(long long receivedBytes, long long expectedBytes)
{
    return "Downloaded " + std::to_string(receivedBytes) + " of " + std::to_string(expectedBytes) + " bytes";
}

std::string ReadingFileText(std::string_view path, std::string_view host, int port)
{
    return "Reading FILE " + std::string(path) + " from " + std::string(host) + ":" + std::to_string(port);
}

} // namespace fw
