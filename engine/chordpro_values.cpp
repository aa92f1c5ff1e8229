/*
 * Fills a song's ChordPro values from the shared own-line reading and turns a time signature into
 * a count of sixteenths, giving nothing for a time that does not parse or map.
 */
#include "chordpro_values.h"

#include "line_text.h"
#include "own_lines.h"

#include <limits>

namespace fw {
namespace {

// The whole number that a text of digits is, or nothing (also when it is too large).
std::optional<long long> Digits(std::string_view text)
{
    // At most nine digits keeps the value below 1,000,000,000, so neither the sum here nor the
    // caller's multiplication by 16 can overflow.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

ChordProValues ReadChordProValues(std::string_view text)
{
    detail::OwnLines own;
    detail::ReadOwnLines(text, own);
    return own.chordPro;
}

std::optional<int> ChordLengthOfTime(std::string_view time)
{
    time = TrimLineBlanks(time);
    const std::size_t slash = time.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::optional<long long> beats = Digits(TrimLineBlanks(time.substr(0, slash)));
    const std::optional<long long> unit = Digits(TrimLineBlanks(time.substr(slash + 1)));
    if (!beats || !unit || *beats < 1)
        return std::nullopt;
    if (*unit != 1 && *unit != 2 && *unit != 4 && *unit != 8 && *unit != 16)
        return std::nullopt;
    if (*beats * 16 % *unit != 0)
        return std::nullopt;
    const long long length = *beats * 16 / *unit;
    // 6/8 gives 96 / 8 = 12, while 999999999/1 gives 15999999984, which is past the range of int.
    if (length > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(length);
}

} // namespace fw
