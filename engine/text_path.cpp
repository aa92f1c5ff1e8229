/*
 * Keeps the process-wide path choice in one atomic, set from processor detection at first use and
 * replaceable later.
 */
#include "text_path.h"

#include <atomic>

namespace fw {
namespace {

bool DetectVectorPath()
{
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

std::atomic<TextPath>& ChosenPath()
{
    static std::atomic<TextPath> path{DetectVectorPath() ? TextPath::Vector : TextPath::Portable};
    return path;
}

} // namespace

bool VectorPathAvailable()
{
    static const bool available = DetectVectorPath();
    return available;
}

TextPath CurrentTextPath()
{
    // Relaxed order is enough, as the value publishes no other data.
    return ChosenPath().load(std::memory_order_relaxed);
}

TextPath UseTextPath(TextPath path)
{
    // Without this fallback, AVX2 instructions could run on a processor lacking them.
    if (path == TextPath::Vector && !VectorPathAvailable())
        path = TextPath::Portable;
    ChosenPath().store(path, std::memory_order_relaxed);
    return path;
}

} // namespace fw
