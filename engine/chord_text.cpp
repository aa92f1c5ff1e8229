#include "chord_text.h"

#include <new>
#include <ostream>

namespace fw {

void ChordText::Assign(std::string_view text)
{
    // `text` may lie within this very text, so it is copied before the old text goes.
    if (text.size() <= kInlineCapacity) {
        unsigned char bytes[sizeof m_bits] = {};
        if (!text.empty())
            std::memcpy(bytes + kCharOffset, text.data(), text.size());
        std::uint64_t bits;
        std::memcpy(&bits, bytes, sizeof bits);
        Release();
        m_bits = (bits & ~std::uint64_t{0xFF}) | InlineTag(text.size());
        return;
    }
    if (!IsInline() && size() == text.size()) {
        std::memmove(const_cast<char*>(HeapBlock()) + kHeapHeader, text.data(), text.size());
        return;
    }
    // A failed allocation leaves the text as it was.
    char* block = static_cast<char*>(::operator new(kHeapHeader + text.size()));
    const std::size_t size = text.size();
    std::memcpy(block, &size, sizeof size);
    std::memcpy(block + kHeapHeader, text.data(), size);
    Release();
    m_bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
}

void ChordText::Release() noexcept
{
    if (!IsInline())
        ::operator delete(const_cast<char*>(HeapBlock()));
    m_bits = kEmpty;
}

std::ostream& operator<<(std::ostream& out, const ChordText& text)
{
    return out << text.View();
}

} // namespace fw
