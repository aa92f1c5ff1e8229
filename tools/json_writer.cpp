/*
 * Keeps one block of memory in which m_at marks the end of the bytes written so far and m_end the
 * end of the room. Claim calls Drain only when the room is too small, the Put functions fill it
 * without checking, and Commit moves m_at. The destructor writes nothing, so Finish must be called
 * last or the tail is lost.
 */
#include "json_writer.h"

#include "standard_output.h"

namespace fw::tool {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

} // namespace

JsonWriter::JsonWriter()
    : m_buffer(new char[kBufferSize]), m_capacity(kBufferSize), m_at(m_buffer.get()),
      m_end(m_buffer.get() + kBufferSize)
{}

JsonWriter::~JsonWriter() = default;

void JsonWriter::Drain(std::size_t bytes)
{
    const auto held = static_cast<std::size_t>(m_at - m_buffer.get());
    if (held > 0)
        WriteStandardOutput(std::string_view(m_buffer.get(), held));
    // The old bytes are already out, so the block can be replaced without copying.
    if (bytes > m_capacity) {
        m_buffer.reset(new char[bytes]);
        m_capacity = bytes;
    }
    m_at = m_buffer.get();
    m_end = m_buffer.get() + m_capacity;
}

char* JsonWriter::PutString(char* at, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    *at++ = '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            *at++ = ch;
            continue;
        }
        *at++ = '\\';
        switch (c) {
        case '"':
        case '\\':
            *at++ = ch;
            break;
        case '\n':
            *at++ = 'n';
            break;
        case '\r':
            *at++ = 'r';
            break;
        case '\t':
            *at++ = 't';
            break;
        default:
            at = Put(at, "u00");
            *at++ = kHex[c >> 4];
            *at++ = kHex[c & 15];
        }
    }
    *at++ = '"';
    return at;
}

void JsonWriter::Finish()
{
    Drain(0);
}

} // namespace fw::tool
