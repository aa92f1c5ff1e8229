#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace fw::tool {

// The song text of a file ("-" is standard input) as the song view holds it: the file's bytes
// with every carriage return that no line feed follows turned into CR LF. A large file is read
// into memory of its own, in huge pages where the system offers them, so that reading a songbook
// costs few page faults; only a text with lone carriage returns is copied.
class SongText
{
public:
    // Throws Failure when the file cannot be read.
    explicit SongText(std::string_view path);
    ~SongText();
    SongText(const SongText&) = delete;
    SongText& operator=(const SongText&) = delete;

    std::string_view View() const { return m_view; }

private:
    void ReadStream(int descriptor, const std::string& shownName);
    bool ReadLarge(int descriptor, std::size_t expected, const std::string& shownName);
    void CompleteLoneReturns();

    char* m_mapped = nullptr;
    std::size_t m_mappedSize = 0;
    std::string m_text;
    std::string_view m_view;
};

} // namespace fw::tool
