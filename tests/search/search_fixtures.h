#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fw::test {

// A saved page of tests/fixtures/search, as the search window takes an answer: every "\n"
// made "\r\n".
inline std::string SearchFixture(const std::string& name)
{
    std::ifstream in(std::filesystem::path(FW_FIXTURES_DIR) / "search" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string crlf;
    for (char c : bytes.str()) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

} // namespace fw::test
