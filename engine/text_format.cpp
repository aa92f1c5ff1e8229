/*
 * Expands a format in one left-to-right pass; a placeholder takes the next value, whose own type
 * decides the output, so "%d" given a text writes that text.
 */
#include "text_format.h"

#include <charconv>

namespace fw {

void FormatValue::AppendTo(std::string& out) const
{
    if (!m_isNumber) {
        out += m_text;
        return;
    }
    // A 32-bit int needs at most 11 characters, sign included, so the conversion fits.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, m_number);
    out.append(digits, result.ptr);
}

std::string FormatText(std::string_view format, std::initializer_list<FormatValue> values)
{
    std::string out;
    out.reserve(format.size());
    const FormatValue* next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A percent sign ending the format pairs with '\0' and is copied literally.
        const char after = i + 1 < format.size() ? format[i + 1] : '\0';
        if (c != '%' || (after != 's' && after != 'd' && after != '%')) {
            out += c;
            continue;
        }
        ++i;
        if (after == '%')
            out += '%';
        else if (next != values.end())
            (next++)->AppendTo(out);
        else
            out.append(format.substr(i - 1, 2));
    }
    return out;
}

} // namespace fw
