/*
 * Checks CDataBuffer, a byte queue in one contiguous block: AddData appends at the end, Increment
 * consumes from the front, and CheckExpand with IncreaseCount lets a caller write into the block
 * directly. The figures pin down the growth rule: the first block holds 262144 bytes, and further
 * room comes in steps of 8192. Growth that fails must return 0 and leave the contents and the room
 * as they were.
 */
#include "param_names.h"
#include "support/logic/data_buffer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fw {
namespace {

// The values repeat with a period of 251, so data shifted by 30, 100 or 1000 bytes compares as
// different. Each period contains a zero byte, which would cut the data short if it were handled
// as a C string.
std::string Bytes(std::size_t n, int seed = 0)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 251);
    return s;
}

// Reads without consuming. The length is passed because the data contains zero bytes, and a count
// of 0 is handled apart because GetBuffer() is null while there is no block.
std::string Contents(CDataBuffer& b)
{
    return b.GetCount() ? std::string(b.GetBuffer(), b.GetCount()) : "";
}

// With nothing consumed, the block's size is what is queued plus the room after it.
unsigned Capacity(CDataBuffer& b)
{
    return static_cast<unsigned>(b.GetEndBuffer() - b.GetBuffer()) + b.GetAvailableSpace();
}

TEST(DataBufferTest, HasNoBlockUntilTheFirstAppendAndAfterRelease)
{
    CDataBuffer b;
    EXPECT_EQ(b.GetBuffer(), nullptr);
    EXPECT_EQ(b.GetEndBuffer(), nullptr);
    EXPECT_EQ(b.GetCount(), 0u);
    EXPECT_EQ(b.GetAvailableSpace(), 0u);

    const std::string data = Bytes(10);
    ASSERT_EQ(b.AddData(data.data(), 10), 1);
    EXPECT_EQ(b.GetAvailableSpace(), 262134u);
    EXPECT_EQ(Contents(b), data);

    // Releasing gives up the block itself, whereas Reset keeps it for the next append.
    b.ReleaseBuffer();
    EXPECT_EQ(b.GetBuffer(), nullptr);
    EXPECT_EQ(b.GetEndBuffer(), nullptr);
    EXPECT_EQ(b.GetCount(), 0u);
    ASSERT_EQ(b.AddData(data.data(), 4), 1); // a fresh block of the first size
    EXPECT_EQ(b.GetAvailableSpace(), 262140u);
}

// The capacity is that of the whole block after a single append to a new buffer.
struct GrowthCase
{
    unsigned appended;
    unsigned capacity;
};

class DataBufferGrowthTest : public ::testing::TestWithParam<GrowthCase>
{};

TEST_P(DataBufferGrowthTest, GrowsByTheFirstSizeThenInSteps)
{
    CDataBuffer b;
    const std::string data = Bytes(GetParam().appended);
    ASSERT_EQ(b.AddData(data.data(), GetParam().appended), 1);
    EXPECT_EQ(Capacity(b), GetParam().capacity);
    EXPECT_EQ(Contents(b), data);
}

// 300000 bytes exceed the first block by 37856, which takes five steps of 8192: 262144 + 40960 =
// 303104. The pairs around 262144 and 270336 check that an exact fit does not grow and that one
// byte more does.
INSTANTIATE_TEST_SUITE_P(
    Figures, DataBufferGrowthTest,
    ::testing::Values(GrowthCase{1, 262144}, GrowthCase{262144, 262144}, GrowthCase{262145, 270336},
                      GrowthCase{270336, 270336}, GrowthCase{270337, 278528}, GrowthCase{300000, 303104},
                      GrowthCase{1000000, 1007616}),
    test::ParamNames<GrowthCase>([](const GrowthCase& c) { return std::to_string(c.appended) + " bytes"; }));

TEST(DataBufferTest, GrowthIsTheSameInOneAppendOrMany)
{
    CDataBuffer whole, pieces;
    const std::string data = Bytes(300000, 3);
    ASSERT_EQ(whole.AddData(data.data(), 300000), 1);
    // The 263rd piece is the first that does not fit into 262144 bytes, so the growth is spread
    // over several calls and must still end at the same size.
    for (std::size_t at = 0; at < data.size(); at += 1000)
        ASSERT_EQ(pieces.AddData(data.data() + at, 1000), 1);
    EXPECT_EQ(Capacity(whole), 303104u);
    EXPECT_EQ(Capacity(pieces), 303104u);
    EXPECT_EQ(Contents(pieces), data);
}

TEST(DataBufferTest, ExpandBufferGrowsOnceAndCompacts)
{
    CDataBuffer b;
    ASSERT_EQ(b.ExpandBuffer(), 1);
    EXPECT_EQ(b.GetAvailableSpace(), 262144u);
    const std::string data = Bytes(100);
    b.AddData(data.data(), 100);
    b.Increment(30);
    // ExpandBuffer adds a step although there is plenty of room. The 30 consumed bytes are dropped
    // on the way, which leaves 70 queued and 270336 - 70 free.
    ASSERT_EQ(b.ExpandBuffer(), 1);
    EXPECT_EQ(b.GetCount(), 70u);
    EXPECT_EQ(b.GetAvailableSpace(), 270336u - 70u);
    EXPECT_EQ(Contents(b), data.substr(30));
}

struct ConsumeCase
{
    unsigned first;
    unsigned second;
    unsigned left;
};

class DataBufferIncrementTest : public ::testing::TestWithParam<ConsumeCase>
{};

TEST_P(DataBufferIncrementTest, ConsumesFromTheFrontAndEmptiesAtTheEnd)
{
    CDataBuffer b;
    const std::string data = Bytes(100);
    b.AddData(data.data(), 100);
    // Increment moves GetBuffer() forward, so the block's address is noted first. With 60 bytes
    // left, the data must begin at start + 40.
    char* start = b.GetBuffer();
    b.Increment(GetParam().first);
    b.Increment(GetParam().second);
    EXPECT_EQ(b.GetCount(), GetParam().left);
    if (GetParam().left > 0) {
        EXPECT_EQ(b.GetBuffer(), start + (100 - GetParam().left));
        EXPECT_EQ(Contents(b), data.substr(100 - GetParam().left));
        EXPECT_EQ(b.GetEndBuffer(), start + 100);
    } else {
        EXPECT_EQ(b.GetBuffer(), start); // both offsets back to 0, block kept
        EXPECT_EQ(b.GetEndBuffer(), start);
        EXPECT_EQ(b.GetAvailableSpace(), 262144u);
    }
}

// The pair 40 and 1000 asks for more than the 60 bytes still queued: the buffer is emptied and the
// offset does not run past the end.
INSTANTIATE_TEST_SUITE_P(Sizes, DataBufferIncrementTest,
                         ::testing::Values(ConsumeCase{40, 0, 60}, ConsumeCase{40, 59, 1},
                                           ConsumeCase{40, 60, 0}, ConsumeCase{40, 1000, 0},
                                           ConsumeCase{100, 0, 0}, ConsumeCase{0, 0, 100}),
                         test::ParamNames<ConsumeCase>([](const ConsumeCase& c) {
                             return std::to_string(c.first) + " then " + std::to_string(c.second);
                         }));

TEST(DataBufferTest, ConsumedRoomIsReclaimedOnlyByGrowth)
{
    CDataBuffer b;
    const std::string data = Bytes(262144, 5);
    b.AddData(data.data(), 262144);
    b.Increment(100);
    EXPECT_EQ(b.GetAvailableSpace(), 0u); // the consumed front does not count
    const char last = 'Z';
    ASSERT_EQ(b.AddData(&last, 1), 1);
    EXPECT_EQ(b.GetCount(), 262045u);
    EXPECT_EQ(b.GetAvailableSpace(), 270336u - 262045u);
    EXPECT_EQ(Contents(b), data.substr(100) + "Z"); // moved to the front of the new block
}

TEST(DataBufferTest, AQueueDrainedBetweenBurstsKeepsItsBlock)
{
    CDataBuffer b;
    const std::string burst = Bytes(200000);
    b.AddData(burst.data(), 200000);
    char* block = b.GetBuffer();
    for (int i = 0; i < 5; ++i) {
        // Consuming everything puts both offsets back to 0, so the next 200000 bytes fit the same
        // block. If the front offset stayed, only 62144 bytes would be free behind it and the
        // append would have to grow.
        b.Increment(b.GetCount());
        ASSERT_EQ(b.AddData(burst.data(), 200000), 1);
        EXPECT_EQ(b.GetBuffer(), block);
        EXPECT_EQ(b.GetAvailableSpace(), 62144u);
    }
    b.Reset();
    EXPECT_EQ(b.GetCount(), 0u);
    EXPECT_EQ(b.GetBuffer(), block);
}

TEST(DataBufferTest, CallerWritesIntoReservedRoom)
{
    CDataBuffer b;
    ASSERT_EQ(b.CheckExpand(1000), 1);
    ASSERT_GE(b.GetAvailableSpace(), 1000u);
    std::memcpy(b.GetEndBuffer(), "hello", 5);
    b.GetEndBuffer()[5] = '\0'; // a terminator after the data: reserved, not counted
    // Bytes written at GetEndBuffer() join the queue only here. CheckExpand has to come before the
    // write, and the end pointer has to be fetched after it, since growth can move the block.
    b.IncreaseCount(5);
    EXPECT_EQ(Contents(b), "hello");

    // The room asked for is guaranteed, but no more.
    const std::string fill = Bytes(262139);
    // 5 + 262129 = 262134 bytes are now queued, which leaves 10 free. Asking for 10 changes
    // nothing; asking for 11 adds one step.
    b.AddData(fill.data(), 262139 - 10);
    ASSERT_EQ(b.CheckExpand(10), 1);
    EXPECT_EQ(b.GetAvailableSpace(), 10u);
    ASSERT_EQ(b.CheckExpand(11), 1);
    EXPECT_EQ(b.GetAvailableSpace(), 8192u + 10u);

    b.IncreaseCount(1u << 30); // more than there is room for: only the room counts
    EXPECT_EQ(b.GetAvailableSpace(), 0u);
    EXPECT_EQ(b.GetCount(), 262144u + 8192u);
}

TEST(DataBufferTest, AssignmentTakesItsOwnCopyOfTheUnconsumedBytes)
{
    CDataBuffer source;
    const std::string data = Bytes(300000, 9);
    source.AddData(data.data(), 300000);
    source.Increment(1000);

    CDataBuffer copy;
    copy.AddData("old", 3);
    // The 299000 unconsumed bytes exceed the first block by 36856, which again takes five steps.
    copy = source;
    EXPECT_EQ(Contents(copy), data.substr(1000));
    EXPECT_NE(copy.GetBuffer(), source.GetBuffer());
    EXPECT_EQ(Capacity(copy), 303104u); // sized as its own appends would have grown it

    source.GetBuffer()[0] = 'X';
    source.ReleaseBuffer();
    EXPECT_EQ(Contents(copy), data.substr(1000));

    const CDataBuffer& itself = copy;
    // This is a self-assignment: releasing the target's block before reading the source would lose
    // the bytes.
    copy = itself;
    EXPECT_EQ(Contents(copy), data.substr(1000));

    CDataBuffer empty;
    copy = empty;
    EXPECT_EQ(copy.GetBuffer(), nullptr);
    EXPECT_EQ(copy.GetCount(), 0u);

    // The source was released above, so there is nothing to copy and no block may be allocated.
    CDataBuffer constructed(source);
    EXPECT_EQ(constructed.GetBuffer(), nullptr);
}

TEST(DataBufferTest, GrowthPastFourGigabytesFailsAndLeavesTheContents)
{
    CDataBuffer b;
    const std::string data = Bytes(1000);
    b.AddData(data.data(), 1000);
    const unsigned room = b.GetAvailableSpace();
    // In 32 bits, 1000 + 0xFFFFFFFF wraps to 999 and would seem to fit. Both calls must refuse
    // before any byte is read, because the data is only 1000 bytes long.
    EXPECT_EQ(b.CheckExpand(0xFFFFFFFFu), 0);
    EXPECT_EQ(b.AddData(data.data(), 0xFFFFFFF0u), 0);
    EXPECT_EQ(Contents(b), data);
    EXPECT_EQ(b.GetAvailableSpace(), room);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro, Clang through __has_feature. That test is nested
// because a preprocessor without __has_feature could not parse it within one condition.
#define FW_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FW_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

TEST(DataBufferTest, MemoryThatCannotBeHadLeavesTheContents)
{
#ifdef FW_UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#else
    // The limit holds for a whole process, so a child takes it on. Its exit status carries the
    // result: 0 when the checks hold, 1 when one fails, 10 when the limit could not be set.
    pid_t child = ::fork();
    if (child == 0) {
        CDataBuffer b;
        const std::string data = Bytes(5000);
        b.AddData(data.data(), 5000);
        b.Increment(1000);
        const unsigned room = b.GetAvailableSpace();
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = 1ull << 30; // far below the 3 GB asked for next
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(10);
        // 3000000000 plus the 4000 queued bytes still fits in 32 bits, so it is the allocation
        // that fails here and not the size arithmetic.
        bool ok = b.CheckExpand(3000000000u) == 0 && b.AddData(data.data(), 3000000000u) == 0 &&
                  b.GetCount() == 4000 && std::string(b.GetBuffer(), 4000) == data.substr(1000) &&
                  b.GetAvailableSpace() == room;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

} // namespace
} // namespace fw
