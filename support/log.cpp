/*
 * Appends time-stamped lines to a log file, as long as their level does not exceed a threshold
 * kept in an atomic. A second atomic holds the id of the current log, which selects the path; path
 * and folder are worked out anew for each entry, and the file is opened and closed each time. A
 * log that does not exist yet has to be created by InitLogFile or ContinueLogFile first, because
 * adding an entry does not create it. One mutex covers opening and writing within the process.
 */
#include "support/log.h"

#include "platform/path_mapping.h"
#include "support/settings_store.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fw {
namespace {

constexpr const char* kLevelSetText = "Logging level set to %u";
// The names bring their own separator, so they are appended to folders that end without one.
constexpr const char* kProgramLogName = "\\FRW.log";
constexpr const char* kOtherLogFolder = "C:";
constexpr const char* kOtherLogName = "\\Pellmark.log";

std::atomic<unsigned> g_level{kLogLow};
std::atomic<unsigned> g_fileId{0};

// Exists from the first use on, so an entry written before InitLogFile is safe too.
std::mutex& FileLock()
{
    static std::mutex lock;
    return lock;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::size_t FindSeparator(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i)
        if (IsSeparator(text[i]))
            return i;
    return std::string_view::npos;
}

// Where creation starts: past "X:" and its separator, or past the server and share names.
std::size_t FirstCreatablePosition(std::string_view folder)
{
    // 'C:\Data\Logs' gives 3, the start of 'Data'; '\\srv\share\dir' gives 12, the start of 'dir'.
    // For a text such as 'C:' the result lies past the end, which the caller must allow for.
    if (std::size_t colon = folder.find(':'); colon != std::string_view::npos)
        return colon + 2;
    bool network = folder.size() >= 2 &&
                   ((folder[0] == '\\' && folder[1] == '\\') || (folder[0] == '/' && folder[1] == '/'));
    if (network) {
        std::size_t first = FindSeparator(folder, 2);
        std::size_t second = first == std::string_view::npos ? first : FindSeparator(folder, first + 1);
        if (second != std::string_view::npos)
            return second + 1;
    }
    return 0;
}

// A prefix made of separators only names a root, which always exists.
bool IsRoot(std::string_view prefix)
{
    // True for an empty prefix too, which is what a leading separator leaves at position 0.
    for (char c : prefix)
        if (!IsSeparator(c))
            return false;
    return true;
}

int MakeFolder(const std::filesystem::path& folder)
{
    // EEXIST counts as success, so the whole path can be walked again for each entry.
    if (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

std::string LocalTimeText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::size_t n = std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return std::string(text, n);
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the log never reports its own failures
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

namespace {

// Makes the log current and leaves the file existing but closed, which is what AddLogEntry needs.
// O_TRUNC empties an older log, 0 keeps its entries.
void OpenLogFile(unsigned int id, int flags)
{
    g_fileId.store(id);
    std::string name;
    GetFilename(name, id);
    const std::filesystem::path file = platform::MapPath(name, platform::StateFolder());
    std::lock_guard lock(FileLock());
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

void InitLogFile(unsigned int id)
{
    OpenLogFile(id, O_TRUNC);
}

void ContinueLogFile(unsigned int id)
{
    OpenLogFile(id, 0);
}

void SetLogLevel(unsigned int level)
{
    // Stored first, so the entry below is already judged by the new level. While the current id is
    // still 0, nothing is written.
    g_level.store(level);
    if (g_fileId.load() != 0) {
        char text[64];
        std::snprintf(text, sizeof text, kLevelSetText, level);
        AddLogEntry(0, kLogLow, text, "");
    }
}

void SetLogLevel(std::string name)
{
    // A name that matches none of these, 'low' in small letters included, sets the level to All.
    unsigned level = kLogAll;
    if (name == "Low")
        level = kLogLow;
    else if (name == "Medium")
        level = kLogMedium;
    else if (name == "High")
        level = kLogHigh;
    else if (name == "Debug")
        level = kLogDebug;
    SetLogLevel(level);
}

void GetLogString(std::string& name, unsigned int level)
{
    if (level == kLogCurrentLevel)
        level = g_level.load();
    switch (level) {
    case kLogMedium:
        name = "Medium";
        break;
    case kLogHigh:
        name = "High";
        break;
    case kLogDebug:
        name = "Debug";
        break;
    case kLogAll:
        name = "All";
        break;
    default:
        name = "Low";
        break;
    }
}

int GetLogFileID()
{
    return static_cast<int>(g_fileId.load());
}

// Besides building the path it creates the folder, and the outcome of that is ignored: a folder
// that could not be made shows when the file is opened.
void GetFilename(std::string& path, unsigned int id)
{
    std::string folder;
    if (id == kProgramLogFile) {
        GetRegistryString(kDataDirectoryKey, kDataDirectoryValue, folder); // empty when not set
        path = folder + kProgramLogName;
    } else {
        folder = kOtherLogFolder;
        path = folder + kOtherLogName;
    }
    CreateFolderPath(folder);
}

void AddLogEntry(unsigned int id, unsigned int level, const char* text, std::string extra)
{
    // Tested before any time or path work, so suppressed entries cost little.
    if (level > g_level.load())
        return;
    // After the time a line goes on as ' <2> text  {extra}', with empty braces when there is
    // nothing extra.
    std::string line = LocalTimeText();
    line += " <";
    line += std::to_string(level);
    line += "> ";
    line += text ? text : "";
    line += "  {";
    line += extra;
    line += "}\n";

    std::string name;
    GetFilename(name, id != 0 ? id : g_fileId.load());
    const std::filesystem::path file = platform::MapPath(name, platform::StateFolder());

    std::lock_guard lock(FileLock());
    // No O_CREAT: entries are dropped while the file does not exist. One write of the whole line
    // with O_APPEND also keeps lines whole against other processes appending to the same file.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    WriteAll(fd, line);
    ::close(fd);
}

int CreateFolderPath(const std::string& folder)
{
    const std::string_view text(folder.c_str());
    // The data folder stands for the drive's root, which on Windows always exists.
    if (text.empty() || platform::IsDriveRooted(text)) {
        std::error_code ec;
        std::filesystem::create_directories(platform::StateFolder(), ec);
        if (ec)
            return ec.value();
    }
    // 'C:\Data\Logs' would start at 3, make 'C:\Data', then the whole text, and return 0. Parents
    // come first since mkdir makes one level only; the first error ends the walk and is returned
    // as an errno value.
    std::size_t pos = FirstCreatablePosition(text);
    for (;;) {
        std::size_t sep = pos < text.size() ? FindSeparator(text, pos) : std::string_view::npos;
        std::string_view prefix = sep == std::string_view::npos ? text : text.substr(0, sep);
        if (!IsRoot(prefix))
            if (int err = MakeFolder(platform::MapPath(prefix, platform::StateFolder())))
                return err;
        if (sep == std::string_view::npos)
            return 0;
        pos = sep + 1;
    }
}

} // namespace fw
