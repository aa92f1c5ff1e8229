/*
 * Checks that a large block given back to RecordStorage is kept for a later request, and that
 * scanning a large song profits from it. At the lowest level the tests allocate and release blocks
 * and read KeptBytes; at the highest they let the chord list of one ScanSong go and watch the next
 * list take its place. The store outlives a single test, so the fixture empties it before and
 * after each one.
 */
#include "engine/record_storage.h"
#include "engine/song_analysis.h"

#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

using detail::RecordStorage;

constexpr std::size_t kLarge = RecordStorage::kKeptBlockMinimum;

class RecordStorageTest : public testing::Test
{
protected:
    void SetUp() override { RecordStorage::Trim(); }
    void TearDown() override { RecordStorage::Trim(); }
};

TEST_F(RecordStorageTest, ALargeBlockGivenBackServesTheNextRequestOfAboutItsSize)
{
    struct Case
    {
        const char* what;
        std::size_t given;
        std::size_t asked;
        bool reused;
    };
    const Case cases[] = {
        {"the same size", 4 * kLarge, 4 * kLarge, true},
        {"a little smaller", 4 * kLarge, 3 * kLarge, true},
        {"half of it", 4 * kLarge, 2 * kLarge, true},
        {"less than half: kept for a list of its size", 4 * kLarge, 2 * kLarge - 1, false},
        {"larger than it", 4 * kLarge, 4 * kLarge + 1, false},
        {"a small block is never kept", kLarge - 1, kLarge - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordStorage::Trim();
        void* given = RecordStorage::Allocate(c.given);
        RecordStorage::Release(given);
        EXPECT_EQ(RecordStorage::KeptBytes(), c.given >= kLarge ? c.given : 0);
        void* asked = RecordStorage::Allocate(c.asked);
        // A block not taken stays kept; a small one went back to the heap.
        if (c.reused) {
            EXPECT_EQ(asked, given);
        }
        // A reused block has left the store and counts as 0 until it is released.
        EXPECT_EQ(RecordStorage::KeptBytes(), c.reused || c.given < kLarge ? 0 : c.given);
        RecordStorage::Release(asked);
    }
}

TEST_F(RecordStorageTest, OfTwoBlocksGivenBackTheLargerIsKept)
{
    void* smaller = RecordStorage::Allocate(2 * kLarge);
    void* larger = RecordStorage::Allocate(3 * kLarge);
    RecordStorage::Release(smaller);
    RecordStorage::Release(larger);
    EXPECT_EQ(RecordStorage::KeptBytes(), 3 * kLarge);
    RecordStorage::Release(RecordStorage::Allocate(3 * kLarge));
    // Two thirds of the kept block is at least half, so this takes all of it; released, it still
    // counts with its full 3 * kLarge, not with the size asked for.
    smaller = RecordStorage::Allocate(2 * kLarge);
    RecordStorage::Release(smaller);
    EXPECT_EQ(RecordStorage::KeptBytes(), 3 * kLarge);
    RecordStorage::Trim();
    EXPECT_EQ(RecordStorage::KeptBytes(), 0u);
}

TEST_F(RecordStorageTest, AFreshScanOfALargeSongWritesIntoTheListOfTheScanBefore)
{
    std::string book;
    while (book.size() < (1u << 21))
        book += "Am7   C/G..   D/F#\r\nthe road is long and I walk alone\r\n";
    // Outlives the list below, so it serves only to compare addresses and must not be read through
    // once the scope has ended.
    const ChordRecord* first;
    std::size_t count;
    {
        const SongAnalysis analysis = ScanSong(book);
        first = analysis.chords.data();
        count = analysis.chords.size();
    }
    EXPECT_GE(RecordStorage::KeptBytes(), count * sizeof(ChordRecord));
    const SongAnalysis again = ScanSong(book);
    EXPECT_EQ(again.chords.data(), first);
    ASSERT_EQ(again.chords.size(), count);
    EXPECT_EQ(again.chords.back().name.View(), "D");
    EXPECT_EQ(again.chords.back().bass.View(), "F#");

    // A small song leaves the kept block alone.
    RecordStorage::Release(RecordStorage::Allocate(count * sizeof(ChordRecord)));
    // The second scan still holds its own list, so the bytes counted here are those of the block
    // just given back.
    const std::size_t kept = RecordStorage::KeptBytes();
    EXPECT_EQ(ScanSong("Am C G").chords.size(), 3u);
    EXPECT_EQ(RecordStorage::KeptBytes(), kept);
}

} // namespace
} // namespace fw
