#pragma once

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

// Names of parameterised tests that say which case they run, so that ctest and gtest list
// "windows_1252" rather than the bytes of the case.
namespace fw::test {

// The letters and digits of a text, every run of other bytes as one '_'; "empty" for none.
inline std::string ParamName(std::string_view text)
{
    std::string name;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? std::string("empty") : name;
}

// A name generator: ParamName of what `describe` says of a case, after the case's number so that
// two cases that read alike still have names of their own.
template <typename Case, typename Describe> auto NumberedParamNames(Describe describe)
{
    return [describe](const testing::TestParamInfo<Case>& info) {
        return std::to_string(info.index) + "_" + ParamName(describe(info.param));
    };
}

// A name generator for cases that a text tells apart by itself.
template <typename Case, typename Describe> auto ParamNames(Describe describe)
{
    return [describe](const testing::TestParamInfo<Case>& info) { return ParamName(describe(info.param)); };
}

} // namespace fw::test
