#pragma once

#include "support/export.h"

#include <string>

// The log: one line per event appended to a text file, behind a level filter. Every entry is
// written through at once (open, append, close), so a crash loses nothing already logged.
// These functions are exported from the executable so that loaded modules log into the same file.
namespace fw {

// Levels, both as entry levels and as filter settings.
inline constexpr unsigned kLogLow = 0;
inline constexpr unsigned kLogMedium = 1;
inline constexpr unsigned kLogHigh = 2;
inline constexpr unsigned kLogDebug = 99;
inline constexpr unsigned kLogAll = 999;
// Given to GetLogString, stands for the current level.
inline constexpr unsigned kLogCurrentLevel = 9999;

// Log file identifiers: 1 is the program's log "<DataDirectory>\FRW.log"; any other names
// "C:\Pellmark.log". A drive-rooted log path lies in the state folder (platform::StateFolder(),
// ~/.local/state/fretwise), so the log of a user without a data directory is
// ~/.local/state/fretwise/FRW.log.
inline constexpr unsigned kProgramLogFile = 1;

// Makes `id` the current log file and creates that file empty (truncating an existing one).
FW_EXPORT void InitLogFile(unsigned int id);
// Makes `id` the current log file as InitLogFile does, but keeps what the file holds (creating it
// when it is missing): for a program that runs beside another one writing the same log.
FW_EXPORT void ContinueLogFile(unsigned int id);

// Sets the filter: entries of a level above it are not written. Once a log file was chosen,
// logs "Logging level set to %d" at level 0, after the change.
FW_EXPORT void SetLogLevel(unsigned int level);
// "Low", "Medium", "High" and "Debug" (exactly so) name their levels; any other text is "All".
FW_EXPORT void SetLogLevel(std::string name);

// The name of a level; kLogCurrentLevel names the current one, a number without a name is "Low".
FW_EXPORT void GetLogString(std::string& name, unsigned int level);

FW_EXPORT int GetLogFileID();

// The log file's name for an identifier, in the program's Windows form (folder + "\FRW.log",
// the folder read from the registry on every call; platform::MapPath with the state folder gives
// its place on disk),
// after making sure the folder exists.
FW_EXPORT void GetFilename(std::string& path, unsigned int id);

// Writes one entry "MM/DD/YY hh:mm:ss <level> text  {extra}" when `level` passes the filter.
// `id` 0 means the current log file. The entry is dropped while the file does not exist.
// Safe from any thread: entries never interleave within a line.
FW_EXPORT void AddLogEntry(unsigned int id, unsigned int level, const char* text, std::string extra);

// Creates the folder and every missing parent, one level at a time: after "X:" and its
// separator, past the server and share of a network path, and on the folder's place on disk
// (platform::MapPath with the state folder). An existing folder is no error; returns 0 or the
// errno that stopped it.
FW_EXPORT int CreateFolderPath(const std::string& folder);

} // namespace fw
