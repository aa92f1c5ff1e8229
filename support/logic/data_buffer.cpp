/*
 * Keeps a queue of bytes in one heap block, described by a read offset, a write offset and a
 * count. Between calls the read offset plus the count equals the write offset, which never exceeds
 * the capacity. Growth goes through Reallocate, which moves the unconsumed bytes to the front. A
 * caller filling the block directly calls CheckExpand, writes at GetEndBuffer and then reports the
 * size to IncreaseCount.
 */
#include "support/logic/data_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace fw {
namespace {

constexpr std::uint32_t kInitialSize = 0x40000;
constexpr std::uint32_t kGrowthStep = 0x2000;

} // namespace

CDataBuffer::CDataBuffer()
    : m_initialSize(kInitialSize), m_growthStep(kGrowthStep), m_storage(nullptr), m_capacity(0),
      m_readOffset(0), m_writeOffset(0), m_count(0)
{}

CDataBuffer::~CDataBuffer()
{
    ReleaseBuffer();
}

CDataBuffer::CDataBuffer(const CDataBuffer& source) : CDataBuffer()
{
    *this = source;
}

CDataBuffer& CDataBuffer::operator=(const CDataBuffer& source)
{
    if (this == &source)
        return *this;
    // The new block is obtained and filled before the old one is released, so a failure leaves
    // this buffer untouched. A source without unconsumed bytes gives no block.
    char* copy = nullptr;
    std::uint32_t capacity = 0;
    if (source.m_count > 0) {
        // The copy's block is sized as its own appends would have grown it.
        std::uint64_t need = source.m_count;
        std::uint64_t size = source.m_initialSize;
        // Rounds up to whole steps: 300,000 bytes exceed 262,144 by 37,856, which takes five steps
        // and gives 303,104.
        if (need > size)
            size += (need - size + source.m_growthStep - 1) / source.m_growthStep * source.m_growthStep;
        if (size > std::numeric_limits<std::uint32_t>::max())
            return *this;
        copy = static_cast<char*>(std::malloc(size));
        if (!copy)
            return *this; // no memory: this buffer stays as it was
        std::memcpy(copy, source.m_storage + source.m_readOffset, source.m_count);
        capacity = static_cast<std::uint32_t>(size);
    }
    ReleaseBuffer();
    m_initialSize = source.m_initialSize;
    m_growthStep = source.m_growthStep;
    m_storage = copy;
    m_capacity = capacity;
    m_writeOffset = m_count = source.m_count;
    return *this;
}

unsigned int CDataBuffer::GetCount() const
{
    return m_count;
}

char* CDataBuffer::GetBuffer()
{
    return m_storage ? m_storage + m_readOffset : nullptr;
}

char* CDataBuffer::GetEndBuffer()
{
    return m_storage ? m_storage + m_writeOffset : nullptr;
}

unsigned int CDataBuffer::GetAvailableSpace()
{
    return m_capacity - m_writeOffset;
}

// The capacity must be at least m_count, or the copy would overrun the new block. Success
// invalidates pointers obtained earlier from GetBuffer and GetEndBuffer.
bool CDataBuffer::Reallocate(std::uint32_t capacity)
{
    char* block = static_cast<char*>(std::malloc(capacity));
    if (!block)
        return false;
    if (m_storage) {
        std::memcpy(block, m_storage + m_readOffset, m_count);
        std::free(m_storage);
    }
    m_storage = block;
    m_capacity = capacity;
    m_readOffset = 0;
    m_writeOffset = m_count;
    return true;
}

int CDataBuffer::ExpandBuffer()
{
    // Added in 64 bits so that passing the 32-bit limit is detected instead of wrapping.
    std::uint64_t capacity = m_storage ? std::uint64_t{m_capacity} + m_growthStep : m_initialSize;
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        return 0;
    return Reallocate(static_cast<std::uint32_t>(capacity)) ? 1 : 0;
}

int CDataBuffer::CheckExpand(unsigned int size)
{
    // Consumed space at the front is not counted, so a block with room there still grows by at
    // least one step.
    if (m_capacity - m_writeOffset >= size)
        return 1;
    // Growing one step at a time moves the data each time; the block it ends with is computed
    // here at once and taken in one allocation, with the same capacity.
    std::uint64_t capacity = m_capacity;
    std::uint64_t end = m_storage ? m_count : 0; // every growth after the first compacts
    if (!m_storage)
        capacity = m_initialSize;
    else
        capacity += m_growthStep;
    // With capacity 262,144 full to its end, 100,000 bytes unconsumed and 200,000 wanted, one step
    // leaves 170,336 free; the missing 29,664 take four more steps, giving 303,104.
    if (capacity - end < size) {
        std::uint64_t missing = size - (capacity - end);
        capacity += (missing + m_growthStep - 1) / m_growthStep * m_growthStep;
    }
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        return 0;
    return Reallocate(static_cast<std::uint32_t>(capacity)) ? 1 : 0;
}

// The data must not lie in this buffer's own block, since growing frees that block before the
// copy.
int CDataBuffer::AddData(const char* data, unsigned int size)
{
    if (size == 0)
        return 1;
    if (!CheckExpand(size))
        return 0;
    std::memcpy(m_storage + m_writeOffset, data, size);
    m_writeOffset += size;
    m_count += size;
    return 1;
}

void CDataBuffer::IncreaseCount(unsigned int size)
{
    if (size > m_capacity - m_writeOffset)
        size = m_capacity - m_writeOffset;
    m_writeOffset += size;
    m_count += size;
}

void CDataBuffer::Increment(unsigned int size)
{
    // Consuming exactly the count also goes to Reset, which returns both offsets to the front and
    // makes the whole block available again.
    if (size < m_count) {
        m_readOffset += size;
        m_count -= size;
    } else {
        Reset();
    }
}

void CDataBuffer::Reset()
{
    m_readOffset = m_writeOffset = m_count = 0;
}

void CDataBuffer::ReleaseBuffer()
{
    std::free(m_storage);
    m_storage = nullptr;
    m_capacity = 0;
    Reset();
}

} // namespace fw
