// The player's tick on a thread of its own while the GUI side rescans the song, reselects chords
// and pauses and resumes; meant to run under ThreadSanitizer as well as in the normal build.
#include "audio/rhythm_player.h"
#include "audio/song_chords.h"
#include "diagram/chord_playback.h"
#include "diagram/chord_shape.h"
#include "engine/song_analysis.h"
#include "player_doubles.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace fw {
namespace {

// Calls its tick back to back on its own thread until stopped; Stop joins the thread.
class ThreadTimer : public IPlayerTimer
{
public:
    ~ThreadTimer() override { Stop(); }
    StartResult Start(int, std::function<void()> onTick) override
    {
        Stop();
        m_stop = false;
        m_thread = std::thread([this, onTick = std::move(onTick)] {
            while (!m_stop.load()) {
                onTick();
                std::this_thread::yield();
            }
        });
        return StartResult::Running;
    }
    void Stop() override
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_stop{true};
    std::thread m_thread;
};

constexpr const char* kSongA = "Tempo: 200\r\nStrumA : X/3/\r\n[StrumA]\r\nC Am7 F G7 C/G.. Dm\r\n";
constexpr const char* kSongB = "CAPO: 2\r\nStrumB : XX\r\n[StrumB] [PickB]\r\nE A B7 F#m Bbsus4\r\n";

// The notes the shape sounds on its strings, as the player sends them.
std::set<int> SoundingNotes(const CChordShape& shape)
{
    std::set<int> notes;
    for (int n : shape.StringNotes())
        if (n >= 0)
            notes.insert(n + 48);
    return notes;
}

std::vector<std::set<int>> ShapesOf(const char* text)
{
    SongAnalysis song = ScanSong(text);
    CChordShape shape;
    shape.SetBaseFretText(song.capo);
    std::vector<std::set<int>> shapes;
    for (const ChordRecord& chord : song.chords) {
        NameParts parts = SplitChordName(chord.name);
        shape.Compute(parts.root, chord.bass, parts.suffix, chord.root);
        shapes.push_back(SoundingNotes(shape));
    }
    return shapes;
}

// Checks that the string notes of every tick (ticks are marked by a message of status 0xFF) lie
// within one of the shapes; returns how many ticks sounded notes.
int CheckWholeTicks(const test::RecordingMidiOut& midi, const std::vector<std::set<int>>& shapes)
{
    std::set<int> tickNotes;
    int checked = 0;
    auto checkTick = [&] {
        if (tickNotes.empty())
            return;
        ++checked;
        EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const std::set<int>& s) {
            return std::includes(s.begin(), s.end(), tickNotes.begin(), tickNotes.end());
        })) << "a tick sounded notes of no single shape";
        tickNotes.clear();
    };
    for (const auto& m : midi.sent) {
        if (m.status == 0xFF)
            checkTick();
        else if (m.note >= 48)
            tickNotes.insert(m.note);
    }
    checkTick();
    return checked;
}

TEST(PlayerThreads, TicksSeeWholeChordsWhileTheSongIsRescanned)
{
    CChordShape shape;
    ChordPlayback playback;
    ThreadTimer timer;
    test::RecordingMidiOut midi;
    std::atomic<int> ticks{0};
    PlayerView view;
    const std::thread::id gui = std::this_thread::get_id();
    view.stepPlayed = [&, gui](int) {
        if (std::this_thread::get_id() != gui) { // once per tick, under the lock, before its notes
            ticks.fetch_add(1);
            midi.ShortMsg(0xFF);
        }
    };
    SongAnalysis song;
    std::atomic<int> highlighted{0};
    CRhythmPlayer player(shape, playback, timer, midi, view);
    CSongChords chords(song, shape, playback, player.Lock(), [&](int, bool) { highlighted.fetch_add(1); });

    // The song view's hand-over after a scan, without the reset that would stop the player.
    auto rescan = [&](const char* text) {
        SongAnalysis fresh = ScanSong(text);
        {
            std::lock_guard lock(player.Lock());
            song = std::move(fresh);
            shape.SetBaseFretText(song.capo);
        }
        player.SetPatternMaps(&song.strumPatterns, &song.pickPatterns);
        player.SetTempo(song.tempo);
        player.SetBarLength(3);
        chords.SelectFirstChord(false);
        player.Rewind(false);
    };
    auto waitForTicks = [&](int more) {
        const int target = ticks.load() + more;
        while (ticks.load() < target)
            std::this_thread::yield();
    };

    rescan(kSongA);
    player.SetView(&chords, false);
    player.Play();
    for (int round = 0; round < 200; ++round) {
        rescan(round % 2 == 0 ? kSongB : kSongA);
        waitForTicks(3);
        chords.SelectNextChord(true);
        player.NextChord();
        player.SetPicking(round % 3 == 0);
        player.SetStep(round % 16 + 1, round % 2 == 0);
        if (round % 25 == 0) {
            player.Stop();
            player.Stop(); // resumes
        }
        if (round % 40 == 0) {
            player.SetView(&chords, true); // resets to idle
            player.Play();
        }
        waitForTicks(2);
    }
    player.Close();

    std::vector<std::set<int>> shapes = ShapesOf(kSongA);
    for (auto& s : ShapesOf(kSongB))
        shapes.push_back(s);
    // Every tick's string notes belong to one chord of one of the songs, never to a mixture.
    EXPECT_GT(CheckWholeTicks(midi, shapes), 100);
    EXPECT_GT(highlighted.load(), 0);
}

// The chord diagram's combos change the current chord's variation and stretch and recompute it
// under the player lock while ticks sound it: every tick sounds one whole shape.
TEST(PlayerThreads, TicksSeeWholeShapesWhileTheDiagramCombosChange)
{
    constexpr const char* kSong = "Tempo: 250\r\nC Am7 G/B\r\n";
    CChordShape shape;
    ChordPlayback playback;
    ThreadTimer timer;
    test::RecordingMidiOut midi;
    std::atomic<int> ticks{0};
    PlayerView view;
    const std::thread::id gui = std::this_thread::get_id();
    view.stepPlayed = [&, gui](int) {
        if (std::this_thread::get_id() != gui) {
            ticks.fetch_add(1);
            midi.ShortMsg(0xFF);
        }
    };
    SongAnalysis song = ScanSong(kSong);
    CRhythmPlayer player(shape, playback, timer, midi, view);
    CSongChords chords(song, shape, playback, player.Lock(), [](int, bool) {});
    player.SetBarLength(2);
    player.SetView(&chords, false);
    player.Play();
    for (int round = 0; round < 600; ++round) {
        {
            std::lock_guard lock(player.Lock());
            if (round % 2 == 0)
                shape.SetVariationIndex(round / 2 % CChordShape::kVariationCount);
            else
                shape.SetStretchIndex(round / 2 % CChordShape::kStretchCount);
            shape.Recompute();
        }
        const int target = ticks.load() + 1;
        while (ticks.load() < target)
            std::this_thread::yield();
    }
    player.Close();

    // Every shape the song's chords can take.
    std::vector<std::set<int>> shapes;
    CChordShape all;
    for (const ChordRecord& chord : song.chords) {
        const NameParts parts = SplitChordName(chord.name);
        for (int v = 0; v < CChordShape::kVariationCount; ++v) {
            for (int st = 0; st < CChordShape::kStretchCount; ++st) {
                all.SetVariationIndex(v);
                all.SetStretchIndex(st);
                all.Compute(parts.root, chord.bass, parts.suffix, chord.root);
                shapes.push_back(SoundingNotes(all));
            }
        }
    }
    EXPECT_GE(CheckWholeTicks(midi, shapes), 200);
}

} // namespace
} // namespace fw
