// A module loaded into a program at run time: it links nothing of the program and finds the log
// functions in the program's exported symbols.
#include "support/log.h"

#include <string>

extern "C" __attribute__((visibility("default"))) void LogFromModule(const char* text)
{
    std::string level;
    fw::GetLogString(level, fw::kLogCurrentLevel);
    fw::AddLogEntry(0, fw::kLogLow, text, "level " + level + ", file " + std::to_string(fw::GetLogFileID()));
}
