#pragma once

#include "support/export.h"

#include <cstdint>

namespace fw {

// A byte queue in one contiguous block: producers append at the end, consumers read from the
// front and then mark bytes consumed. The first block is large (262,144 bytes) and every later
// growth adds a fixed step (8,192 bytes) and moves the unconsumed bytes to the front; consumed
// space is otherwise reclaimed only when the queue runs empty, so a queue drained between bursts
// never moves data or allocates again.
//
// When memory cannot be had, the growing calls return 0 and the contents stay as they were.
// One owner, one thread: no locking.
class FW_EXPORT CDataBuffer
{
public:
    CDataBuffer();
    ~CDataBuffer();
    // Takes the source's sizes and a copy of its unconsumed bytes into a block of its own.
    CDataBuffer(const CDataBuffer& source);
    CDataBuffer& operator=(const CDataBuffer& source);

    unsigned int GetCount() const;
    // The first unconsumed byte, or null while there is no block.
    char* GetBuffer();
    // Just past the last byte written, or null while there is no block.
    char* GetEndBuffer();
    // Room after the data; consumed bytes at the front do not count.
    unsigned int GetAvailableSpace();

    // Takes the first block, or a block one step larger with the data moved to its front.
    // 1 on success, 0 when the block could not be had (nothing changed).
    int ExpandBuffer();
    // Grows until GetAvailableSpace() is at least `size`. 1 on success, 0 when the needed block
    // could not be had or would pass 4 GiB (nothing changed).
    int CheckExpand(unsigned int size);
    // Appends `size` bytes copied from `data`. 1 on success, 0 when there was no room to be had
    // (nothing appended).
    int AddData(const char* data, unsigned int size);
    // Records that the caller wrote `size` bytes at GetEndBuffer(), after CheckExpand. A size
    // beyond the available space is cut to it: the caller cannot have written more.
    void IncreaseCount(unsigned int size);
    // Consumes `size` bytes from the front; consuming all or more empties the queue (Reset).
    void Increment(unsigned int size);
    // Empties the queue; the block and its capacity stay.
    void Reset();
    // Frees the block; the buffer is as after construction.
    void ReleaseBuffer();

private:
    // Replaces the block with one of `capacity` bytes holding the unconsumed bytes at its front.
    bool Reallocate(std::uint32_t capacity);

    std::uint32_t m_initialSize;
    std::uint32_t m_growthStep;
    char* m_storage;
    std::uint32_t m_capacity;
    std::uint32_t m_readOffset;
    std::uint32_t m_writeOffset;
    std::uint32_t m_count;
};

} // namespace fw
