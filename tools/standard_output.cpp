/*
 * Writes and flushes in one step, so that a write error surfaces here as a Failure.
 */
#include "standard_output.h"

#include "command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace fw::tool {

void WriteStandardOutput(std::string_view bytes)
{
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0)
        return;
    // EIO stands in when the stream failed without setting errno.
    const int err = errno != 0 ? errno : EIO;
    std::clearerr(stdout);
    throw Failure(std::string("cannot write to standard output: ") + std::strerror(err));
}

} // namespace fw::tool
