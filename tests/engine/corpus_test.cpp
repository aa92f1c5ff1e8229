// Properties that hold for every real chord sheet: the scan and the transposition agree with the
// plain implementation, transposing there and back is a respelling, and transposition keeps the
// chords of a song and their lengths.
#include "corpus.h"
#include "engine/song_analysis.h"
#include "engine/transposition.h"
#include "reference_engine.h"
#include "text_paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fw {
namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps CR LF pairs as they are on disk, where text mode could turn them into
    // single line feeds and hide the line-end rules from the tests.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::filesystem::path> CorpusFiles()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FW_CORPUS_DIR))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the first failing file the same on
    // each run.
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This stands before the listing because the directory iterator in CorpusFiles throws when
        // FW_CORPUS_DIR does not exist.
        FW_SKIP_WITHOUT_CORPUS();
        m_files = CorpusFiles();
        // Without a minimum, a nearly empty folder would let the loops below pass with hardly
        // anything compared.
        ASSERT_GT(m_files.size(), 50u);
    }
    std::vector<std::filesystem::path> m_files;
};

TEST_F(CorpusTest, ScanAgreesWithThePlainImplementation)
{
    std::size_t chords = 0;
    // One result object serves all files and paths, so each rescan starts from the previous song's
    // values and a field that ScanSong fails to reset shows up as a difference.
    SongAnalysis reused;
    for (const auto& path : m_files) {
        const std::string text = ReadFile(path);
        const SongAnalysis expected = reference::Scan(text);
        for (TextPath textPath : test::AvailableTextPaths()) {
            // The object needs a name to live until the end of this pass; an unnamed temporary
            // would be destroyed before the scan runs.
            const test::UsingTextPath using_(textPath);
            ASSERT_EQ(ScanSong(text), expected) << path << " on the " << test::NameOf(textPath);
            ScanSong(text, reused);
            ASSERT_EQ(reused, expected) << path << " rescanned on the " << test::NameOf(textPath);
        }
        chords += expected.chords.size();
    }
    EXPECT_GT(chords, 1000u);
}

TEST_F(CorpusTest, TranspositionAgreesWithThePlainImplementation)
{
    for (const auto& path : m_files) {
        const std::string text = ReadFile(path);
        for (int shift : {0, 5, 11}) {
            const std::string expected = reference::Transpose(text, shift, LookupTable::Normal().Cells());
            for (TextPath textPath : test::AvailableTextPaths()) {
                const test::UsingTextPath using_(textPath);
                ASSERT_EQ(TransposeText(text, shift), expected)
                    << path << " by " << shift << " on the " << test::NameOf(textPath);
            }
        }
        // Replacing lower-case chords is checked as a transposition by 0 that looks roots up in
        // the lower-case table instead of the normal one.
        const std::string expected = reference::Transpose(text, 0, LookupTable::LowerCase().Cells());
        for (TextPath textPath : test::AvailableTextPaths()) {
            const test::UsingTextPath using_(textPath);
            ASSERT_EQ(ReplaceLowerCaseChords(text), expected) << path << " on the " << test::NameOf(textPath);
        }
    }
}

TEST_F(CorpusTest, TransposingThereAndBackIsARespelling)
{
    for (const auto& path : m_files) {
        const std::string text = ReadFile(path);
        // The round trip is compared with a shift of 0, not with the file itself, because that
        // shift already respells roots and turns a bare line feed into CR LF.
        const std::string respelled = TransposeText(text, 0);
        // The two shifts add up to a whole octave, for example 5 and then 7, so each root must
        // come back to its own pitch.
        for (int n = 1; n < 12; ++n)
            ASSERT_EQ(TransposeText(TransposeText(text, n), 12 - n), respelled) << path << " by " << n;
    }
}

TEST_F(CorpusTest, TranspositionKeepsTheChordsAndTheirLengths)
{
    for (const auto& path : m_files) {
        const std::string text = ReadFile(path);
        const SongAnalysis original = ScanSong(text);
        for (int n : {1, 2, 7}) {
            const SongAnalysis moved = ScanSong(TransposeText(text, n));
            // The equal count is asserted first because the loop below indexes both lists with the
            // same i.
            ASSERT_EQ(moved.chords.size(), original.chords.size()) << path << " by " << n;
            for (std::size_t i = 0; i < original.chords.size(); ++i) {
                ASSERT_EQ(moved.chords[i].duration, original.chords[i].duration) << path << " chord " << i;
                // Roots wrap at the octave: root 11 moved by 2 gives 13 % 12 = 1. Offsets are not
                // compared, since a root name of another length shifts the text behind it.
                ASSERT_EQ(moved.chords[i].root, (original.chords[i].root + n) % 12) << path << " chord " << i;
                ASSERT_EQ(moved.chords[i].minor, original.chords[i].minor) << path << " chord " << i;
            }
        }
    }
}

} // namespace
} // namespace fw
