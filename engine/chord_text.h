#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string_view>

namespace fw {

// The short text of a chord record (a chord's name or its bass note) in eight bytes: up to seven
// bytes are held in place, so a song's records need no heap block per chord; a longer text lives
// in a block of its own. Reads as a std::string_view.
class ChordText
{
public:
    static constexpr std::size_t kInlineCapacity = 7;

    ChordText() noexcept = default;
    ChordText(std::string_view text) { Assign(text); } // NOLINT: a text is a chord text
    ChordText(const ChordText& other) : ChordText(other.View()) {}
    ChordText(ChordText&& other) noexcept : m_bits(other.m_bits) { other.m_bits = kEmpty; }
    ~ChordText()
    {
        // Tested here, not in the call: a list of a million records goes at the speed of memory.
        if (!IsInline())
            Release();
    }

    ChordText& operator=(const ChordText& other)
    {
        if (this != &other)
            Assign(other.View());
        return *this;
    }
    ChordText& operator=(ChordText&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_bits = other.m_bits;
            other.m_bits = kEmpty;
        }
        return *this;
    }
    ChordText& operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }

    std::string_view View() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return View(); } // NOLINT: reads as a text

    const char* data() const noexcept
    {
        return IsInline() ? reinterpret_cast<const char*>(&m_bits) + kCharOffset : HeapBlock() + kHeapHeader;
    }
    std::size_t size() const noexcept
    {
        if (IsInline())
            return static_cast<std::size_t>((m_bits & 0xFF) >> 1);
        std::size_t size;
        std::memcpy(&size, HeapBlock(), sizeof size);
        return size;
    }
    bool empty() const noexcept { return size() == 0; }

    void Clear() noexcept
    {
        if (!IsInline())
            Release();
        m_bits = kEmpty;
    }

    // Replaces the text. A text of up to seven bytes never allocates.
    void Assign(std::string_view text);

    // Replaces the text with the `size` (1 to 7) bytes at `bytes`, reading all eight bytes from
    // there: the scan's hot path, where a word is known to have readable bytes after it.
    void AssignShort(const unsigned char* bytes, std::size_t size)
    {
        if (!IsInline())
            Release();
        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t word;
            std::memcpy(&word, bytes, sizeof word);
            word &= ~std::uint64_t{0} >> (64 - 8 * size);
            m_bits = word << 8 | InlineTag(size);
        } else {
            Assign({reinterpret_cast<const char*>(bytes), size});
        }
    }

    // For a text held in place, its bytes and its length as one number (equal texts, equal
    // numbers); 0 for a longer text.
    std::uint64_t InlineBits() const noexcept { return IsInline() ? m_bits : 0; }

    friend bool operator==(const ChordText& a, const ChordText& b) noexcept
    {
        return a.m_bits == b.m_bits || a.View() == b.View();
    }
    friend bool operator==(const ChordText& a, std::string_view b) noexcept { return a.View() == b; }

private:
    // The lowest bit of the number tells the two forms apart: a heap block's address is even.
    // A heap block holds the length, then the text.
    // Held in place, the lowest byte is the length times two plus one and the other seven bytes,
    // in memory order, hold the text padded with zeros.
    static constexpr std::size_t kCharOffset = std::endian::native == std::endian::little ? 1 : 0;
    static constexpr std::uint64_t InlineTag(std::size_t size)
    {
        return static_cast<std::uint64_t>(size) << 1 | 1;
    }
    static constexpr std::uint64_t kEmpty = 1;

    bool IsInline() const noexcept { return (m_bits & 1) != 0; }
    static constexpr std::size_t kHeapHeader = sizeof(std::size_t);
    const char* HeapBlock() const noexcept
    {
        return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(m_bits));
    }
    void Release() noexcept;

    std::uint64_t m_bits = kEmpty;
};

std::ostream& operator<<(std::ostream& out, const ChordText& text);

} // namespace fw
