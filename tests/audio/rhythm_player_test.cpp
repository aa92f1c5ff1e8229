/*
 * Drives a CRhythmPlayer by hand and checks what it sounds, shows and selects, without a real
 * clock or MIDI device. PlayerTest joins a real chord shape and playback record to a manual timer,
 * a MIDI recorder and view callbacks that log into vectors. Firing the timer runs ticks: the
 * player sends notes for the current step, counts the chord's steps down and asks FakeSong for the
 * next chord, which writes the shape and playback the player reads. Tests call MakePlayer first,
 * then Play, then Fire, and look up notes by the time of their tick. At the default tempo tick k,
 * counted from 0, falls at k * 119 ms.
 */
#include "audio/rhythm_player.h"
#include "diagram/chord_playback.h"
#include "diagram/chord_shape.h"
#include "engine/tuning.h"
#include "player_doubles.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fw {
namespace {

using test::ManualTimer;
using test::RecordingMidiOut;

// One chord of a FakeSong. The duration counts bars: 3 at bar length 16 lasts 48 steps.
struct FakeChord
{
    const char* root;
    const char* type;
    int rootPitchClass;
    int duration = 1;
    const char* strum = "";
    const char* pick = "";
};

// A song of given chords: selecting one computes it into the current chord as the song view does.
class FakeSong : public IPlayerSong
{
public:
    // The song keeps references to the shape and playback, so it must be given the same objects
    // the player was built on; otherwise a selection would not reach the player.
    FakeSong(CChordShape& shape, ChordPlayback& playback, std::vector<FakeChord> chords)
        : m_shape(shape), m_playback(playback), chords(std::move(chords))
    {}
    void SelectFirstChord(bool select) override { Select(0, select); }
    void SelectNextChord(bool select) override
    {
        // Wraps from the last chord to the first. The initial cursor of -1 goes to 0, and a song
        // of one chord selects that chord again.
        Select(cursor + 1 == int(chords.size()) ? 0 : cursor + 1, select);
    }
    void SelectPreviousChord(bool select) override
    {
        // Both 0 and the initial -1 wrap to the last chord. With no chords the index becomes -1,
        // which Select never uses because it returns first.
        Select(cursor <= 0 ? int(chords.size()) - 1 : cursor - 1, select);
    }
    void ShowCurrentChord() override { shownAgain.push_back(cursor); }
    void Select(int index, bool select)
    {
        if (chords.empty())
            return;
        cursor = index;
        const FakeChord& c = chords[index];
        m_shape.Compute(c.root, "", c.type, c.rootPitchClass);
        m_playback.duration = c.duration;
        // A chord with an empty pattern name leaves the name set by an earlier chord in place, so
        // patterns carry over until another chord names one.
        if (*c.strum)
            m_playback.strumPatternName = c.strum;
        if (*c.pick)
            m_playback.pickPatternName = c.pick;
        // Logs the select flag with the index, so a test can tell a rewind that asks for selection
        // from one that does not.
        selections.push_back({index, select});
    }

    CChordShape& m_shape;
    ChordPlayback& m_playback;
    std::vector<FakeChord> chords;
    int cursor = -1;
    std::vector<std::pair<int, bool>> selections;
    std::vector<int> shownAgain;
};

class PlayerTest : public testing::Test
{
protected:
    PlayerTest()
    {
        // StringNotesOf sets the same 3 and 1. Change them together, or the expected notes come
        // from another fingering than the played ones.
        shape.SetVariationIndex(3);
        shape.SetStretchIndex(1);
        view.stepPlayed = [this](int step) { played.push_back(step); };
        view.buttons = [this](bool play, bool stop) { buttons.push_back({play, stop}); };
        view.message = [this](std::string_view text) { messages.emplace_back(text); };
        view.showFields = [this] { ++fieldsShown; };
    }

    // Replaces the player of an earlier call, so references returned before become invalid. On
    // return the first chord is computed and its patterns are applied. Settings made on the old
    // player, such as bass off, have to be made again.
    CRhythmPlayer& MakePlayer(FakeSong* song, PatternTable* strum = nullptr, PatternTable* pick = nullptr)
    {
        player.emplace(shape, playback, timer, midi, view);
        player->SetView(song, true);
        player->SetPatternMaps(strum, pick);
        player->Rewind(true);
        return *player;
    }

    // Note-on messages of the tick that started at the given time.
    std::vector<test::SentMessage> SentAt(std::int64_t timeMs) const
    {
        std::vector<test::SentMessage> at;
        for (const auto& m : midi.sent)
            if (m.timeMs == timeMs)
                at.push_back(m);
        return at;
    }
    // Collapses the messages of a tick into distinct pitches; use SentAt where the number of
    // messages or their order matters.
    std::set<int> NotesAt(std::int64_t timeMs) const
    {
        std::set<int> notes;
        for (const auto& m : SentAt(timeMs))
            notes.insert(m.note);
        return notes;
    }
    // Works out the expected notes on a shape of its own, so the fixture's shape keeps the chord
    // being played. Strings are offset by 48 and the bass by 36; a negative string note is an
    // unplayed string and is left out.
    static std::set<int> StringNotesOf(const char* root, const char* type, int pc)
    {
        CChordShape s;
        s.SetVariationIndex(3);
        s.SetStretchIndex(1);
        s.Compute(root, "", type, pc);
        std::set<int> notes;
        for (int n : s.StringNotes())
            if (n >= 0)
                notes.insert(n + 48);
        notes.insert(s.BassNote() + 36);
        return notes;
    }

    CChordShape shape;
    ChordPlayback playback;
    ManualTimer timer;
    RecordingMidiOut midi{&timer};
    PlayerView view;
    // Declared after the shape, playback, timer, MIDI recorder and view it is built from, so it is
    // destroyed before them.
    std::optional<CRhythmPlayer> player;
    std::vector<int> played;
    std::vector<std::pair<bool, bool>> buttons;
    std::vector<std::string> messages;
    int fieldsShown = 0;
};

// A step is a quarter of a beat, 15000 / tempo milliseconds with the fraction dropped: 126 gives
// 119.05, so 119.
TEST(StepInterval, SixteenthNotesInWholeMilliseconds)
{
    const std::pair<int, int> cases[] = {{126, 119}, {25, 600}, {60, 250}, {120, 125}, {250, 60}};
    for (auto [tempo, interval] : cases)
        EXPECT_EQ(StepInterval(tempo), interval) << tempo;
}

// A digit d takes 14 * d off the full 127: 3 gives 127 - 42 = 85, and 9 still leaves 1, which
// matters because a note-on with velocity 0 means note-off in MIDI. The other characters tested
// give the full 127.
TEST(StepVelocity, DigitsSoftenTheStrike)
{
    const std::pair<char, int> cases[] = {{'0', 127}, {'1', 113}, {'3', 85},  {'9', 1},  {'X', 127},
                                          {'/', 127}, {' ', 127}, {'-', 127}, {'x', 127}};
    for (auto [c, velocity] : cases)
        EXPECT_EQ(StepVelocity(c), velocity) << c;
}

TEST_F(PlayerTest, PlayStartsTheTimerAtTheTempoInterval)
{
    FakeSong song(shape, playback, {{"C", "maj", 0}});
    auto& p = MakePlayer(&song);
    for (auto [tempo, interval] : {std::pair{126, 119}, {25, 600}, {250, 60}}) {
        ASSERT_TRUE(p.SetTempo(tempo));
        p.Play();
        EXPECT_EQ(p.Interval(), interval);
        EXPECT_EQ(timer.starts.back(), interval);
        p.Reset(true);
    }
    // Refused values leave the settings as they were: the tempo stays at the 250 of the loop's
    // last round and the bar length at 16.
    EXPECT_FALSE(p.SetTempo(24));
    EXPECT_FALSE(p.SetTempo(251));
    EXPECT_FALSE(p.SetBarLength(0));
    EXPECT_FALSE(p.SetBarLength(33));
    EXPECT_EQ(p.Tempo(), 250);
    EXPECT_EQ(p.BarLength(), 16);
}

TEST_F(PlayerTest, ChordChangesOnTheStepAfterStep16)
{
    FakeSong song(shape, playback, {{"C", "maj", 0}, {"G", "7", 7}});
    MakePlayer(&song).Play();
    // The 16th tick already selects the next chord and loads the counter with 16; the 17th plays
    // step 1 of it. That leaves the next step at 2 and the counter at 15.
    timer.Fire(17);
    const std::set<int> c = StringNotesOf("C", "maj", 0), g7 = StringNotesOf("G", "7", 7);
    for (int k = 0; k < 16; ++k)
        for (int note : NotesAt(k * 119))
            EXPECT_TRUE(c.count(note)) << "tick " << k;
    EXPECT_EQ(NotesAt(16 * 119), g7); // step 1 strikes, with the bass
    EXPECT_EQ(player->Step(), 2);
    EXPECT_EQ(player->StepCounter(), 15);
}

TEST_F(PlayerTest, DurationThreeLasts48Steps)
{
    FakeSong song(shape, playback, {{"C", "maj", 0, 3}, {"A", "m", 9}});
    MakePlayer(&song).Play();
    EXPECT_EQ(player->StepCounter(), 48);
    timer.Fire(47);
    EXPECT_EQ(song.cursor, 0);
    timer.Fire();
    EXPECT_EQ(song.cursor, 1);
    EXPECT_EQ(player->StepCounter(), 16);
    // A bar length other than 16 drifts against the step cycle.
    player->Reset(true);
    // Three bars of 5 make 15 steps, so the chord changes after the 15th tick while the step cycle
    // goes on to 16 instead of returning to 1.
    ASSERT_TRUE(player->SetBarLength(5));
    player->Reset(true);
    player->Play();
    timer.Fire(15);
    EXPECT_EQ(song.cursor, 1);
    EXPECT_EQ(player->Step(), 16);
}

TEST_F(PlayerTest, DigitsInTheStrumPatternSetVelocities)
{
    // The four characters repeat over the 16 steps. X and 3 strike the strings on the odd steps;
    // on the slashes the bass sounds alone at 127.
    PatternTable strum{{"Rock", "X/3/"}};
    PatternTable pick;
    FakeSong song(shape, playback, {{"C", "maj", 0, 1, "Rock"}});
    MakePlayer(&song, &strum, &pick).Play();
    timer.Fire(16);
    const int bass = 36 + 0;
    for (int step = 1; step <= 16; ++step) {
        auto sent = SentAt((step - 1) * 119);
        int expected = step % 4 == 3 ? 85 : 127;
        // An assertion that ends the test, because front() below is undefined on an empty vector.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front().note, bass);
        EXPECT_EQ(sent.front().velocity, expected) << step; // the bass sounds on every step
        std::size_t strings = step % 2 == 1 ? 6 : 0;
        EXPECT_EQ(sent.size(), 1 + strings) << step;
        for (const auto& m : sent) {
            EXPECT_EQ(m.status, 0x90);
            EXPECT_EQ(m.velocity, expected);
        }
    }
}

TEST_F(PlayerTest, PickingPreset1)
{
    FakeSong song(shape, playback, {{"C", "maj", 0, 1, "", "Preset1"}});
    auto& p = MakePlayer(&song);
    p.SetPicking(true);
    p.Play();
    timer.Fire(16);
    // Rows are indexed by string in the order of StringNotes, and columns by step from 0. The sets
    // are compared exactly, so the bass, which has not been turned off, must be silent while
    // picking.
    const PickRows& rows = PickRowsOfName("Preset1");
    const auto notes = shape.StringNotes();
    for (int step = 1; step <= 16; ++step) {
        std::set<int> expected;
        for (int s = 0; s < 6; ++s)
            if (rows[s][step - 1] == 'X')
                expected.insert(notes[s] + 48);
        EXPECT_EQ(NotesAt((step - 1) * 119), expected) << step;
    }
    // Two steps spelled out by string number, so the test does not rest on the pattern table
    // alone: strings 0 and 5 on step 1, string 2 on step 4.
    EXPECT_EQ(NotesAt(0), (std::set<int>{notes[0] + 48, notes[5] + 48}));
    EXPECT_EQ(NotesAt(3 * 119), (std::set<int>{notes[2] + 48}));
}

TEST_F(PlayerTest, MutedStringsNeverSound)
{
    // D7#9 at the diagram's defaults leaves the G string unplayed.
    FakeSong song(shape, playback, {{"D", "7#9", 2}});
    auto& p = MakePlayer(&song);
    // Guards the premise: if the shape gave the G string a note, the loop below would prove
    // nothing. A -1 sent with the offset of 48 would show up as note 47, which is not among the
    // played strings.
    ASSERT_EQ(shape.StringNotes()[3], -1);
    const std::set<int> played{5 + 48, 12 + 48, 18 + 48, 24 + 48, 29 + 48};
    for (bool picking : {false, true}) {
        midi.sent.clear();
        p.SetPicking(picking);
        p.ApplyPickPattern("Preset2"); // its G row plucks on steps 1, 3, 7, 10 and 15
        p.Play();
        timer.Fire(16);
        p.Reset(true);
        for (const auto& m : midi.sent)
            EXPECT_TRUE(played.count(m.note) || m.note == shape.BassNote() + 36) << m.note;
        EXPECT_FALSE(midi.sent.empty());
    }
}

// The player sounds the strings of the tuning the shape was found on, a string below the C of
// MIDI note 48 included.
TEST_F(PlayerTest, TheStringsOfTheTuningSound)
{
    struct Case
    {
        const char* tuning;
        FakeChord chord;
        // Written as MIDI numbers instead of being derived from StringNotes, since the low B at 47
        // lies below the offset of 48 used elsewhere.
        std::set<int> strings; // MIDI notes of the six strings
    };
    const Case cases[] = {
        // Open G (D G D G B D) fingered 0 4 0 0 0 0: the second string sounds B.
        {"Open G", {"G", "maj", 7}, {50, 59, 62, 67, 71, 74}},
        // Open D (D A D F# A D) fingered 0 0 0 0 0 4: the top string sounds F#.
        {"Open D", {"D", "maj", 2}, {50, 57, 62, 66, 69, 78}},
        // B E A D F# B: the low B is MIDI 47, open; the others as the walk fingers B major.
        {"B E A D F# B", {"B", "maj", 11}, {47, 54, 59, 63, 66, 75}},
    };
    for (const Case& c : cases) {
        // The tuning must be set before MakePlayer, whose rewind makes the song compute the shape;
        // the fingering is found on the tuning in force then.
        shape.SetTuning(*ParseTuning(c.tuning));
        FakeSong song(shape, playback, {c.chord});
        auto& p = MakePlayer(&song);
        p.SetPlayBass(false);
        midi.sent.clear();
        p.Strum(127);
        std::set<int> sounded;
        for (const auto& m : midi.sent)
            sounded.insert(m.note);
        // The count is checked besides the set, because a set would hide a string sent twice.
        EXPECT_EQ(midi.sent.size(), 6u) << c.tuning;
        EXPECT_EQ(sounded, c.strings) << c.tuning;
        for (bool picking : {false, true}) {
            midi.sent.clear();
            p.SetPicking(picking);
            p.ApplyPickPattern("Preset1");
            p.Play();
            timer.Fire(16);
            p.Reset(true);
            for (const auto& m : midi.sent)
                EXPECT_TRUE(c.strings.count(m.note) || m.note == shape.BassNote() + 36) << c.tuning << m.note;
        }
    }
}

TEST_F(PlayerTest, BassOffAndStepBoxes)
{
    FakeSong song(shape, playback, {{"C", "maj", 0}});
    auto& p = MakePlayer(&song);
    // With the bass off, an unticked step sends nothing at all, and a ticked one sends exactly the
    // six strings.
    p.SetPlayBass(false);
    p.SetStep(2, true);
    p.SetStep(1, false);
    p.Play();
    timer.Fire(3);
    EXPECT_TRUE(SentAt(0).empty());
    EXPECT_EQ(SentAt(119).size(), 6u);
    EXPECT_EQ(SentAt(2 * 119).size(), 6u);
}

TEST_F(PlayerTest, EveryBarOffKeepsTheChord)
{
    FakeSong song(shape, playback, {{"C", "maj", 0}, {"G", "7", 7}});
    auto& p = MakePlayer(&song);
    p.SetEveryBar(false);
    p.Play();
    timer.Fire(40);
    EXPECT_EQ(song.cursor, 0);
    EXPECT_EQ(p.StepCounter(), 8); // reloaded at 0, then counted down again
    p.NextChord();
    EXPECT_EQ(song.cursor, 1);
    EXPECT_EQ(p.StepCounter(), 8); // a manual step leaves the counter alone
    // The first step back goes from chord 1 to 0, the second wraps to the last chord, which is 1
    // again.
    p.PrevChord();
    p.PrevChord();
    EXPECT_EQ(song.cursor, 1);
}

TEST_F(PlayerTest, StopThenPlayGoesOnWhereItWas)
{
    FakeSong song(shape, playback, {{"C", "maj", 0}, {"G", "7", 7}, {"A", "m", 9}});
    auto& p = MakePlayer(&song);
    p.Play();
    // 21 ticks are one full chord of 16 and 5 steps of the next: the cursor is at 1, the next step
    // is 6 and the counter is 16 - 5 = 11. Play must find all three unchanged.
    timer.Fire(21);
    p.Stop();
    EXPECT_TRUE(p.Started());
    EXPECT_TRUE(p.Paused());
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(buttons.back(), (std::pair{true, false}));
    timer.Fire(5); // no timer: nothing plays
    p.Play();
    EXPECT_EQ(buttons.back(), (std::pair{false, true}));
    EXPECT_FALSE(p.Paused());
    EXPECT_EQ(p.Step(), 6);
    EXPECT_EQ(song.cursor, 1);
    EXPECT_EQ(p.StepCounter(), 11);
    // Stop when paused resumes, at the tempo set meanwhile.
    p.Stop();
    ASSERT_TRUE(p.SetTempo(60));
    p.Stop();
    EXPECT_TRUE(timer.Running());
    EXPECT_EQ(timer.starts.back(), 250);
    EXPECT_EQ(p.Step(), 6);
}

TEST_F(PlayerTest, ResetThenPlayStartsOver)
{
    FakeSong song(shape, playback, {{"C", "maj", 0}, {"G", "7", 7}});
    auto& p = MakePlayer(&song);
    p.Play();
    timer.Fire(21);
    played.clear();
    p.Reset(false);
    EXPECT_FALSE(p.Started());
    EXPECT_FALSE(p.Paused());
    EXPECT_FALSE(timer.Running());
    // Stopping shows the last played step once more, then every box is enabled again.
    EXPECT_EQ(played, (std::vector<int>{5, 0}));
    EXPECT_EQ(song.selections.back(), (std::pair{0, false}));
    EXPECT_EQ(p.Step(), 1);
    EXPECT_EQ(p.StepCounter(), 16);
    midi.sent.clear();
    p.Play();
    // Reset does not turn the manual clock back, so the time of the first new tick is taken before
    // Fire moves the clock on.
    const auto start = timer.nowMs;
    timer.Fire();
    EXPECT_EQ(NotesAt(start), StringNotesOf("C", "maj", 0));
    // Reset from paused stays idle.
    p.Stop();
    p.Reset(true);
    EXPECT_FALSE(p.Started());
    EXPECT_FALSE(timer.Running());
}

TEST_F(PlayerTest, StepMarksMoveWithEachTick)
{
    FakeSong song(shape, playback, {{"C", "maj", 0}});
    MakePlayer(&song).Play();
    played.clear();
    timer.Fire(17);
    std::vector<int> steps;
    for (int k = 0; k < 17; ++k)
        steps.push_back(k % 16 + 1);
    EXPECT_EQ(played, steps);
}

// What the ticks handed to the GUI thread goes stale at every Reset, Stop, Rewind and SetView;
// a pause shows the player's state at once, since the last ticks' hand-overs are dropped.
TEST_F(PlayerTest, ResetStopRewindAndSetViewMoveTheGenerationOn)
{
    FakeSong song(shape, playback, {{"C", "maj", 0}, {"G", "7", 7}});
    std::vector<int> patternsShown;
    view.patternsApplied = [&](int strumSel, int, const StepGrid&) { patternsShown.push_back(strumSel); };
    auto& p = MakePlayer(&song);
    p.Play();
    std::uint64_t generation = p.Generation();
    timer.Fire(20);
    EXPECT_EQ(p.Generation(), generation); // ticks, chord changes and Play leave it
    // After 20 ticks the song is on its second chord, so this wraps to chord 0, the one Stop is
    // expected to show again below. The last step played is 20 - 16 = 4.
    p.NextChord();
    EXPECT_EQ(p.Generation(), generation);

    played.clear();
    patternsShown.clear();
    song.shownAgain.clear();
    p.Stop();
    EXPECT_EQ(p.Generation(), generation + 1);
    EXPECT_EQ(played, (std::vector<int>{4}));
    EXPECT_EQ(patternsShown.size(), 1u);
    EXPECT_EQ(song.shownAgain, (std::vector<int>{0}));

    p.Stop(); // resumes, as Play does: nothing is stale
    EXPECT_EQ(p.Generation(), generation + 1);
    // Order matters: Reset comes last and leaves the player idle, which the idle Stop after the
    // loop needs. Only an increase is required, not a step of exactly one.
    const std::vector<std::pair<const char*, std::function<void()>>> moves{
        {"Rewind", [&] { p.Rewind(false); }},
        {"SetView", [&] { p.SetView(&song, false); }},
        {"Reset", [&] { p.Reset(true); }},
    };
    for (const auto& [name, move] : moves) {
        const std::uint64_t before = p.Generation();
        move();
        EXPECT_GT(p.Generation(), before) << name;
    }
    // A stop while idle changes no display: nothing was handed over.
    played.clear();
    song.shownAgain.clear();
    p.Stop();
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(song.shownAgain.empty());
}

TEST_F(PlayerTest, TimerFailures)
{
    FakeSong song(shape, playback, {{"C", "maj", 0}});
    auto& p = MakePlayer(&song);
    // This result is no failure for the user: the player counts as started and shows no message.
    // Refused gives the message but still leaves the player started, so Stop can bring the play
    // button back.
    timer.result = IPlayerTimer::StartResult::NoResolution;
    p.Play();
    EXPECT_TRUE(p.Started());
    EXPECT_TRUE(messages.empty());
    p.Reset(true);
    timer.result = IPlayerTimer::StartResult::Refused;
    p.Play();
    EXPECT_TRUE(p.Started());
    EXPECT_EQ(messages, (std::vector<std::string>{"Drummer is out to lunch!"}));
    p.Stop();
    EXPECT_EQ(buttons.back(), (std::pair{true, false}));
}

TEST_F(PlayerTest, WithoutSongTheCurrentChordKeepsSounding)
{
    auto& p = MakePlayer(nullptr);
    // Computed after MakePlayer, directly on the shape: with no song to write it, the player has
    // to sound whatever the shape holds when a tick comes.
    shape.Compute("A", "", "m", 9);
    p.Play();
    timer.Fire(40);
    EXPECT_EQ(p.StepCounter(), 0);           // duration 0: reloaded on every step
    // The tick at 39 * 119 is the 40th, and 40 - 2 * 16 = 8. The one at 32 * 119 is the 33rd, step
    // 1 of the third round.
    EXPECT_EQ(NotesAt(39 * 119).size(), 1u); // step 8 is a rest: the bass alone
    EXPECT_EQ(NotesAt(32 * 119), StringNotesOf("A", "m", 9));
}

TEST_F(PlayerTest, ChordPatternsApplyOnEveryChange)
{
    PatternTable strum{{"Verse", "XXXXXXXXXXXXXXXX"}, {"Chorus", "X///X///X///X///"}};
    PatternTable pick;
    FakeSong song(shape, playback,
                  {{"C", "maj", 0, 1, "Verse", "Preset2"}, {"G", "7", 7, 1, "Chorus", "Rock"}});
    std::vector<int> strumSelections;
    view.patternsApplied = [&](int strumSel, int, const StepGrid&) { strumSelections.push_back(strumSel); };
    auto& p = MakePlayer(&song, &strum, &pick);
    EXPECT_EQ(p.Patterns().StrumPattern(), "XXXXXXXXXXXXXXXX");
    EXPECT_EQ(p.Patterns().Picks(), PickRowsOfName("Preset2"));
    p.Play();
    timer.Fire(16);
    EXPECT_EQ(p.Patterns().StrumPattern(), "X///X///X///X///");
    // The second chord names Rock as its pick pattern; with an empty pick table the rows applied
    // are those of Preset3.
    EXPECT_EQ(p.Patterns().Picks(), PickRowsOfName("Preset3"));
    // Combo: Chorus, Preset1, Preset2, Verse.
    EXPECT_EQ(strumSelections.back(), 0);
}

TEST_F(PlayerTest, ClosedPlayerTicksNothing)
{
    FakeSong song(shape, playback, {{"C", "maj", 0}});
    auto& p = MakePlayer(&song);
    p.Play();
    // Calls Tick directly, as a timer callback arriving after Close would. It must send nothing,
    // and a later Play must not start the timer again.
    auto onTick = [&] { p.Tick(); };
    p.Close();
    EXPECT_FALSE(timer.Running());
    onTick();
    EXPECT_TRUE(midi.sent.empty());
    p.Play();
    EXPECT_FALSE(timer.Running());
}

} // namespace
} // namespace fw
