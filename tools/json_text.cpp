/*
 * Escapes text byte by byte, so that what is appended is plain ASCII whatever the input holds.
 */
#include "json_text.h"

#include <cstdio>

namespace fw::tool {

void AppendJsonString(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (char ch : text) {
        // Unsigned, since a negative char would pass the c < 0x20 test and be printed with
        // sign-extended digits.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x7f) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

} // namespace fw::tool
