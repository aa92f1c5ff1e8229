#pragma once

#include "search/logic/link_text.h"

#include <string>

// The search's own settings, each a text value under the product key with a default that is
// written back when the value is not set.
namespace fw {

// The host names by which links are rewritten before they are shown or fetched.
inline constexpr const char* kSongSearchSiteSetting = "SongSearchSite";
inline constexpr const char* kChordArchiveSetting = "ChordArchiveHost";
inline constexpr const char* kChordArchivePrintSetting = "ChordArchivePrintHost";
// The sender address of file requests, and the address given as the password of anonymous FTP.
inline constexpr const char* kFromAddressSetting = "FileRequestFrom";
inline constexpr const char* kFtpAddressSetting = "AnonymousFtpAddress";
// Seconds without a byte after which an FTP download gives up.
inline constexpr const char* kStallSecondsSetting = "DownloadStallSeconds";

inline constexpr const char* kDefaultSongSearchSite = "songsearch.example";
inline constexpr const char* kDefaultChordArchive = "chords.archive.example";
inline constexpr const char* kDefaultChordArchivePrint = "print.chords.archive.example";
inline constexpr int kDefaultStallSeconds = 30;

LinkHosts LinkHostsFromSettings(bool writeBack = true);
// With `writeBack` false (fretwise-tool) the settings are only read.
std::string FileRequestFromAddress(bool writeBack = true);
std::string AnonymousFtpAddress(bool writeBack = true);
// At least 1.
int DownloadStallSeconds(bool writeBack = true);

} // namespace fw
