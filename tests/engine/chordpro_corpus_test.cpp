// Every song of the corpus converted to ChordPro and back, and the share of its lines that come
// back byte for byte (the figure README gives).
#include "chordpro_round_trip.h"
#include "corpus.h"
#include "engine/chordpro_convert.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fw {
namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The corpus's songs: every file but the licences and the corpus's own notes.
std::vector<std::filesystem::path> Songs()
{
    std::vector<std::filesystem::path> songs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FW_CORPUS_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "LICENSE" && name != "INVENTORY.tsv" && name != "SOURCES.md")
            songs.push_back(entry.path());
    }
    std::sort(songs.begin(), songs.end());
    return songs;
}

// Lines of `back` equal to those of `song` at the same place, line end and all.
std::size_t SameLines(std::string_view song, std::string_view back)
{
    const std::vector<test::SongLine> a = test::SongLines(song);
    const std::vector<test::SongLine> b = test::SongLines(back);
    std::size_t same = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        same += a[i].content == b[i].content && a[i].end == b[i].end;
    return same;
}

struct Share
{
    std::size_t same = 0;
    std::size_t lines = 0;

    void Add(std::string_view song, std::string_view back)
    {
        same += SameLines(song, back);
        lines += test::SongLines(song).size();
    }
    double Percent() const
    {
        return lines == 0 ? 0 : 100.0 * static_cast<double>(same) / static_cast<double>(lines);
    }
};

TEST(ChordProCorpus, EverySongReadsBackAndMostLinesByteForByte)
{
    FW_SKIP_WITHOUT_CORPUS();
    Share chordsOverLyrics; // songs written as chords over lyrics
    Share chordPro;         // ChordPro songs, in their chords-over-lyrics reading
    Share chordProBack;     // ChordPro songs to chords over lyrics and back to ChordPro
    std::size_t songs = 0;
    for (const auto& path : Songs()) {
        const std::string file = ReadFile(path);
        // A song of chords over lyrics is its own reading; a ChordPro song is read as one. What
        // of that reading is ChordPro still (the chords in brackets of a tablature) reads back
        // as ChordPro reads it.
        const std::string song = ToChordsOverLyrics(file);
        const std::string back = ToChordsOverLyrics(ToChordPro(song));
        EXPECT_EQ(test::RoundTripDifference(ToChordsOverLyrics(song), back), "") << path;
        if (song == file) {
            chordsOverLyrics.Add(song, back);
        } else {
            chordPro.Add(song, back);
            chordProBack.Add(file, ToChordPro(song));
        }
        ++songs;
    }
    EXPECT_GT(songs, 60u);
    // Only the blanks that end some lines are lost.
    EXPECT_GT(chordsOverLyrics.Percent(), 99.0);
    EXPECT_GT(chordPro.Percent(), 99.0);
    std::cout
        << "Chords over lyrics to ChordPro and back, lines byte for byte: " << chordsOverLyrics.same << " of "
        << chordsOverLyrics.lines << " (" << chordsOverLyrics.Percent() << " %) in the songs of chords over "
        << "lyrics, " << chordPro.same << " of " << chordPro.lines << " (" << chordPro.Percent()
        << " %) in the ChordPro songs read as chords over lyrics; ChordPro to chords over lyrics and back: "
        << chordProBack.same << " of " << chordProBack.lines << " (" << chordProBack.Percent() << " %)\n";
    ::testing::Test::RecordProperty("chordsOverLyricsLinesSame", std::to_string(chordsOverLyrics.same));
    ::testing::Test::RecordProperty("chordsOverLyricsLines", std::to_string(chordsOverLyrics.lines));
}

} // namespace
} // namespace fw
