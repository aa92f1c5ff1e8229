#pragma once

#include <cstddef>

namespace fw {

// A piece of a song text: the bytes from `start` up to, not including, `end`.
struct TextSpan
{
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const TextSpan&) const = default;
};

} // namespace fw
