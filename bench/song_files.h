#pragma once

// The chord sheets of a corpus folder, for the benchmarks that measure real songs: every file
// below it but the ones that are no song (licences, read-me files, the inventory and source
// lists), sorted by path so that every run reads them in the same order.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fw::bench {

inline bool IsSongFile(const std::filesystem::path& path)
{
    std::string stem = path.stem().string();
    std::string extension = path.extension().string();
    for (std::string* text : {&stem, &extension})
        for (char& c : *text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"license", "licence", "copying", "readme", "notice", "authors", "sources"})
        if (stem == name)
            return false;
    for (const char* other : {".md", ".tsv", ".csv", ".json", ".html"})
        if (extension == other)
            return false;
    return true;
}

inline std::vector<std::filesystem::path> SongFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            if (entry.is_regular_file() && IsSongFile(entry.path()))
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The songs of `folder` one after another (each followed by `separator`), again from the first
// while the text is shorter than `bytes`, cut to `bytes`; empty when the folder has no songs.
inline std::string SongsOfSize(const std::filesystem::path& folder, std::size_t bytes,
                               const std::string& separator = "")
{
    const std::vector<std::filesystem::path> files = SongFiles(folder);
    std::string text;
    while (!files.empty() && text.size() < bytes) {
        for (const auto& path : files) {
            std::ifstream in(path, std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            text += separator;
            if (text.size() >= bytes)
                break;
        }
    }
    return text.substr(0, std::min(text.size(), bytes));
}

} // namespace fw::bench
