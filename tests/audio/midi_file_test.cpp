/*
 * Checks how timed messages become a Standard MIDI File: WithNoteOffs completes a performance with
 * the releases it lacks, and StandardMidiFile wraps the messages in a tempo, an instrument and an
 * end mark. The bytes go back through test::ReadMidiFile, so the assertions are about decoded
 * events, not byte offsets. Times are in milliseconds, and the expected division makes one file
 * tick last one millisecond.
 */
#include "audio/midi_file.h"
#include "midi_reader.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

// Packs a channel 0 note-on with the status in the low byte, then the note, then the velocity:
// On(60, 127) is 0x7F3C90.
constexpr std::uint32_t On(int note, int velocity)
{
    return 0x90u | static_cast<std::uint32_t>(note) << 8 | static_cast<std::uint32_t>(velocity) << 16;
}
constexpr std::uint32_t Off(int note)
{
    return 0x80u | static_cast<std::uint32_t>(note) << 8;
}

TEST(MidiFile, NoteOffsBeforeEachRestrikeAndAtTheEnd)
{
    const std::vector<TimedMidiMessage> played{
        {0, On(60, 127)}, {0, On(64, 100)}, {100, On(60, 85)}, {100, On(67, 127)}, {250, On(60, 1)}};
    // At 100 and 250 the release of 60 must come before the new strike of the same time, or it
    // would end the new note. The comparison is order-sensitive, so the final releases must also
    // run in ascending note order.
    const std::vector<TimedMidiMessage> expected{
        {0, On(60, 127)}, {0, On(64, 100)}, {100, Off(60)}, {100, On(60, 85)}, {100, On(67, 127)},
        {250, Off(60)},   {250, On(60, 1)}, {400, Off(60)}, {400, Off(64)},    {400, Off(67)},
    };
    EXPECT_EQ(WithNoteOffs(played, 400), expected);
    // Notes that something else already ended are not ended twice.
    const std::vector<TimedMidiMessage> ended{{0, On(60, 127)}, {50, On(60, 0)}, {90, On(60, 127)}};
    // A note-on of velocity 0 counts as a release, so nothing is added before the strike at 90.
    EXPECT_EQ(WithNoteOffs(ended, 100),
              (std::vector<TimedMidiMessage>{
                  {0, On(60, 127)}, {50, On(60, 0)}, {90, On(60, 127)}, {100, Off(60)}}));
}

TEST(MidiFile, FormatZeroWithMillisecondTicks)
{
    const std::vector<TimedMidiMessage> messages{
        {0, On(40, 127)}, {119, Off(40)}, {119, On(40, 99)}, {200000, On(41, 1)}, {200000, 0xC3u | 7u << 8}};
    const std::string bytes = StandardMidiFile(messages, 200119, 119, 25);
    const auto file = test::ReadMidiFile(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->format, 0);
    EXPECT_EQ(file->tracks, 1);
    // A quarter is four steps of 119 ms: 476 ticks in 476000 microseconds.
    EXPECT_EQ(file->division, 476);
    ASSERT_EQ(file->events.size(), 8u);
    EXPECT_EQ(file->events[0].metaData, std::string("\x07\x43\x60", 3)); // 476000 microseconds
    EXPECT_EQ(file->events[1].status, 0xC0);
    EXPECT_EQ(file->events[1].data1, 25);
    const std::tuple<std::int64_t, int, int, int> expected[] = {{0, 0x90, 40, 127},
                                                                {119, 0x80, 40, 0},
                                                                {119, 0x90, 40, 99},
                                                                {200000, 0x90, 41, 1},
                                                                {200000, 0xC3, 7, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        // The tempo and the instrument take the first two places.
        const auto& e = file->events[i + 2];
        EXPECT_EQ(std::make_tuple(e.tick, e.status, e.data1, e.data2), expected[i]) << i;
    }
    EXPECT_EQ(file->events[7].tick, 200119);
    EXPECT_EQ(file->events[7].data1, 0x2F);
}

TEST(MidiFile, EmptySongIsStillAFile)
{
    const auto file = test::ReadMidiFile(StandardMidiFile({}, 0, 60, 0));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->division, 240);
    EXPECT_EQ(file->events.size(), 3u);
}

} // namespace
} // namespace fw
