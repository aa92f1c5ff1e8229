#pragma once

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string_view>

// The folder of real chord sheets that the property tests read, FW_CORPUS_DIR (by default
// ../shared/corpus beside the source folder). A clone without it skips those tests and says why;
// continuous integration (CI=true) must run them, so there its absence fails them.
namespace fw::test {

inline bool CorpusPresent()
{
    std::error_code ec;
    return std::filesystem::is_directory(FW_CORPUS_DIR, ec) && !std::filesystem::is_empty(FW_CORPUS_DIR, ec);
}

inline bool RunningInContinuousIntegration()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

} // namespace fw::test

// Use at the start of a test body or SetUp: returns from it when there are no chord sheets.
#define FW_SKIP_WITHOUT_CORPUS()                                                                             \
    do {                                                                                                     \
        if (!::fw::test::CorpusPresent()) {                                                                  \
            if (::fw::test::RunningInContinuousIntegration())                                                \
                FAIL() << "the chord sheets are missing: " FW_CORPUS_DIR;                                    \
            GTEST_SKIP() << "no chord sheets in " FW_CORPUS_DIR                                              \
                         << " (configure with -DFW_CORPUS_DIR=FOLDER to run this test)";                     \
        }                                                                                                    \
    } while (false)
