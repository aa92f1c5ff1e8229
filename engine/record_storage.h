#pragma once

#include <cstddef>
#include <new>

namespace fw {

namespace detail {

// Large blocks for record lists, with the last one given back kept for the next list that fits
// in it. A songbook's chord list runs to tens of megabytes: allocated afresh, every one of its
// pages is mapped and faulted in again by each scan, which costs the scan nearly as much as the
// reading of its text. Blocks below kKeptBlockMinimum come from the ordinary heap. Thread-safe.
class RecordStorage
{
public:
    static constexpr std::size_t kKeptBlockMinimum = std::size_t{1} << 20;

    // A block of at least `bytes` bytes, aligned for any record; throws std::bad_alloc.
    static void* Allocate(std::size_t bytes);
    // Gives back a block of Allocate. A large one is kept for the next request it can serve, in
    // place of a smaller one kept before; the smaller of the two is freed.
    static void Release(void* block) noexcept;
    // Frees the block kept, if any.
    static void Trim() noexcept;
    // The size of the block kept, 0 for none.
    static std::size_t KeptBytes() noexcept;
};

} // namespace detail

// The allocator of record lists (a song's chords), on RecordStorage.
template <typename T> struct RecordAllocator
{
    using value_type = T;

    RecordAllocator() noexcept = default;
    template <typename U> RecordAllocator(const RecordAllocator<U>&) noexcept {} // NOLINT: rebinding

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(detail::RecordStorage::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { detail::RecordStorage::Release(p); }

    template <typename U> bool operator==(const RecordAllocator<U>&) const noexcept { return true; }
};

} // namespace fw
