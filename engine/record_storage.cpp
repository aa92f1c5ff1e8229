#include "record_storage.h"

#include <cstdlib>
#include <mutex>

namespace fw::detail {
namespace {

// Every block begins with its size, so that a block given back can be kept whatever the list
// asked for; the records begin after it, aligned as malloc aligns.
constexpr std::size_t kHeader = alignof(std::max_align_t);

struct Kept
{
    std::mutex mutex;
    void* block = nullptr; // the start of the block, its header
    std::size_t bytes = 0; // what it holds after its header
};

// Never destroyed: lists in static objects give their blocks back after the end of main.
Kept& TheKept()
{
    static Kept* const kept = new Kept;
    return *kept;
}

std::size_t& SizeOf(void* block)
{
    return *static_cast<std::size_t*>(block);
}

void* Records(void* block)
{
    return static_cast<char*>(block) + kHeader;
}

} // namespace

void* RecordStorage::Allocate(std::size_t bytes)
{
    if (bytes >= kKeptBlockMinimum) {
        Kept& kept = TheKept();
        std::lock_guard lock(kept.mutex);
        // A block much larger than asked for stays kept for a list of its own size.
        if (kept.block != nullptr && bytes <= kept.bytes && kept.bytes / 2 <= bytes) {
            void* block = kept.block;
            kept.block = nullptr;
            kept.bytes = 0;
            return Records(block);
        }
    }
    if (bytes > static_cast<std::size_t>(-1) - kHeader)
        throw std::bad_alloc();
    void* block = std::malloc(kHeader + bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    SizeOf(block) = bytes;
    return Records(block);
}

void RecordStorage::Release(void* records) noexcept
{
    if (records == nullptr)
        return;
    void* block = static_cast<char*>(records) - kHeader;
    const std::size_t bytes = SizeOf(block);
    if (bytes >= kKeptBlockMinimum) {
        Kept& kept = TheKept();
        std::lock_guard lock(kept.mutex);
        if (bytes > kept.bytes) {
            std::swap(block, kept.block);
            kept.bytes = bytes;
        }
    }
    std::free(block);
}

void RecordStorage::Trim() noexcept
{
    Kept& kept = TheKept();
    void* block;
    {
        std::lock_guard lock(kept.mutex);
        block = kept.block;
        kept.block = nullptr;
        kept.bytes = 0;
    }
    std::free(block);
}

std::size_t RecordStorage::KeptBytes() noexcept
{
    Kept& kept = TheKept();
    std::lock_guard lock(kept.mutex);
    return kept.bytes;
}

} // namespace fw::detail
