/*
 * Answers where the running executable lives by reading the /proc/self/exe link, unless a path
 * stored in one function-local static has been set to take its place.
 */
#include "program_file.h"

#include <system_error>

namespace fw::platform {
namespace {

std::filesystem::path& TestFile()
{
    static std::filesystem::path file;
    return file;
}

} // namespace

std::filesystem::path ProgramFile()
{
    if (!TestFile().empty())
        return TestFile();
    std::error_code ec;
    std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : file;
}

void SetProgramFileForTests(std::filesystem::path file)
{
    TestFile() = std::move(file);
}

} // namespace fw::platform
