#pragma once

#include <filesystem>

// The running program's own file.
namespace fw::platform {

// The executable this process runs, where it lives (/proc/self/exe, links followed); empty when
// the system cannot tell.
std::filesystem::path ProgramFile();

// Tests stand a file of their own in for the program, so that an update replaces that file and
// never the test itself. An empty path gives the real one back.
void SetProgramFileForTests(std::filesystem::path file);

} // namespace fw::platform
