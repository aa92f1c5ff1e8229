#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Message and line formats in which "%s" stands for a text and "%d" for a decimal number.
namespace fw {

// One value to fill in: a text, or a whole number written in decimal.
class FormatValue
{
public:
    FormatValue(std::string_view text) : m_text(text) {}
    FormatValue(const char* text) : m_text(text) {}
    FormatValue(const std::string& text) : m_text(text) {}
    FormatValue(int number) : m_number(number), m_isNumber(true) {}

    void AppendTo(std::string& out) const;

private:
    std::string_view m_text;
    int m_number = 0;
    bool m_isNumber = false;
};

// The format with its "%s" and "%d" filled from `values` in order and "%%" written as one percent
// sign. A placeholder beyond the last value, and any other percent sign, is copied as it stands;
// values beyond the last placeholder are ignored. Never fails on a format or its values.
std::string FormatText(std::string_view format, std::initializer_list<FormatValue> values);

} // namespace fw
