#include "config_numbers.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <string>

namespace fw {
namespace {

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text after the leading blanks, with its sign taken off (true when it was a minus).
std::string_view AfterSign(std::string_view text, bool& negative)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return text.substr(i);
}

} // namespace

long long LeadingWholeNumber(std::string_view text)
{
    bool negative = false;
    const std::string_view digits = AfterSign(text, negative);
    constexpr long long kMax = std::numeric_limits<long long>::max();
    unsigned long long value = 0;
    bool overflow = false;
    for (char c : digits) {
        if (!IsDigit(c))
            break;
        const auto digit = static_cast<unsigned long long>(c - '0');
        // The limit is one above the largest long long, the size of the smallest one. For the last
        // digit of "9223372036854775808" it is (9223372036854775808 - 8) / 10 =
        // 922337203685477580, which value just meets, so the digit is still taken.
        if (value > (static_cast<unsigned long long>(kMax) + 1 - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    // That extra value cannot be negated as a long long, so the smallest number is returned
    // directly.
    if (negative)
        return overflow || value > static_cast<unsigned long long>(kMax)
                   ? std::numeric_limits<long long>::min()
                   : -static_cast<long long>(value);
    return overflow || value > static_cast<unsigned long long>(kMax) ? kMax : static_cast<long long>(value);
}

double LeadingDecimal(std::string_view text)
{
    bool negative = false;
    const std::string_view rest = AfterSign(text, negative);
    std::size_t end = 0;
    while (end < rest.size() && IsDigit(rest[end]))
        ++end;
    const std::size_t wholeDigits = end;
    if (end < rest.size() && rest[end] == '.') {
        std::size_t fraction = end + 1;
        while (fraction < rest.size() && IsDigit(rest[fraction]))
            ++fraction;
        if (wholeDigits > 0 || fraction > end + 1)
            end = fraction;
    }
    if (end == 0)
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(rest.data(), rest.data() + end, value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range)
        value = rest.substr(0, wholeDigits).find_first_not_of('0') != std::string_view::npos
                    ? std::numeric_limits<double>::infinity()
                    : 0.0; // a fraction too small for a double
    else if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

std::uint16_t ConfigPort(std::string_view text)
{
    // "70000" gives 70000 - 65536 = 4464, and "-1" gives 65535.
    return static_cast<std::uint16_t>(static_cast<unsigned long long>(LeadingWholeNumber(text)) & 0xFFFFu);
}

bool IsNewerVersion(std::string_view announced, std::string_view running)
{
    // These are decimals, not dotted parts: "3.9" is newer than "3.10".
    return LeadingDecimal(announced) > LeadingDecimal(running);
}

} // namespace fw
