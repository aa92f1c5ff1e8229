#pragma once

#include <charconv>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace fw::tool {

// JSON written to standard output as it is made, through a buffer of its own, so that a
// songbook's analysis is never held as one document. Every function may write; a failed write
// throws Failure, as WriteStandardOutput does.
class JsonWriter
{
public:
    JsonWriter();
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // Text that is already JSON (punctuation, names of members).
    void Raw(std::string_view json) { Commit(Put(Claim(json.size()), json)); }
    // A string literal: song text is 8-bit, so bytes of 0x80 and above are the Latin-1 characters
    // of the same number, as AppendJsonString writes them.
    void String(std::string_view text) { Commit(PutString(Claim(StringRoom(text)), text)); }
    void Number(long long value) { Commit(PutNumber(Claim(kNumberRoom), value)); }
    // Writes what the buffer holds.
    void Finish();

    // For writing many values at once: Claim gives room for `bytes` bytes, the Put functions
    // write there and return where they stopped, and Commit takes the bytes up to that place.
    char* Claim(std::size_t bytes)
    {
        if (static_cast<std::size_t>(m_end - m_at) < bytes)
            Drain(bytes);
        return m_at;
    }
    void Commit(char* end) { m_at = end; }

    static constexpr std::size_t kNumberRoom = 24;
    // Room for any string literal of `text`: quotes and \u00XX for every byte at most.
    static std::size_t StringRoom(std::string_view text) { return text.size() * 6 + 2; }

    static char* Put(char* at, std::string_view json)
    {
        std::memcpy(at, json.data(), json.size());
        return at + json.size();
    }
    static char* PutNumber(char* at, long long value)
    {
        return std::to_chars(at, at + kNumberRoom, value).ptr;
    }
    static char* PutString(char* at, std::string_view text);

private:
    void Drain(std::size_t bytes);

    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity;
    char* m_at;
    char* m_end;
};

} // namespace fw::tool
