/*
 * Keeps a registry-like tree of keys and values in a text file, held in memory as an ordered list
 * of lines so that comments and blank lines survive a rewrite. Parsing sorts each line into
 * section, value or other text and counts those it cannot read; lookups and edits walk the list
 * while tracking which section they are in. An update holds a lock while it reads, parses, lets
 * the caller change the document, formats it, copies aside a file that would lose content, and
 * puts the new text in place. Plain reads take no lock.
 */
#include "platform/registry_file.h"

#include "platform/replacement_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace fw::platform {
namespace {

// Atomic because it may be set on one thread while an update on another is about to report; null
// means nobody is told.
std::atomic<UnreadableFileHandler> g_unreadableHandler{nullptr};

// Folds ASCII letters only, whatever the locale. Bytes of other UTF-8 letters compare exactly, so
// "É" and "é" are different names.
char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = FoldCase(c);
    return out;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// True for a section of `key` itself.
bool IsSectionOf(const RegistryLine& line, std::string_view key)
{
    return line.kind == RegistryLine::Kind::Section && SameName(line.text, key);
}

// Takes an unsigned char so that UTF-8 bytes do not count as control characters: as a signed char,
// 0xC3 would be -61 and fall below 0x20.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsBlankLine(const RegistryLine& line)
{
    return line.kind == RegistryLine::Kind::Other && Trim(line.text).empty();
}

// Reads a quoted text starting at s[pos] == '"'; on success pos is just past the closing quote.
std::optional<std::string> ReadQuoted(std::string_view s, std::size_t& pos)
{
    // Each failure returns before `pos` is touched, so the caller's position moves only when a
    // complete text was read.
    if (pos >= s.size() || s[pos] != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c == '\0')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= s.size())
            return std::nullopt;
        switch (s[i]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
            int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
            // NUL is refused here as an escape and above as a raw byte, so no name or data read
            // from the file contains one. An accepted escape such as \x1F gives 1 * 16 + 15 = 31.
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt; // no closing quote: a truncated line
}

// Writes the escapes that ReadQuoted undoes. Line feeds and other control bytes must not go out
// raw, since a value has to stay on one line of the file: 0x1B becomes \x1B, from the high half 1
// and the low half 11. Bytes from 0x80 up are written as they are.
void AppendQuoted(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (IsControl(u)) {
                out += "\\x";
                out += kHex[u >> 4];
                out += kHex[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// One line of the file, or nothing when it cannot be read.
std::optional<RegistryLine> ParseLine(std::string_view raw, bool inSection)
{
    // The trimmed view only decides what the line is. Comments and blank lines are stored from
    // `raw`, so their indentation is still there when the file is written again.
    std::string_view t = Trim(raw);
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return RegistryLine{RegistryLine::Kind::Other, std::string(raw), {}, {}};
    if (t.front() == '[') {
        if (t.size() < 2 || t.back() != ']')
            return std::nullopt;
        // Only the outermost brackets are taken off and nothing inside is trimmed: "[a]b]" names
        // the key "a]b", and "[ a ]" a key with a blank at both ends.
        std::string_view path = t.substr(1, t.size() - 2);
        if (!IsValidKeyPath(path))
            return std::nullopt;
        return RegistryLine{RegistryLine::Kind::Section, std::string(path), {}, {}};
    }
    // A value with no readable section above it belongs to no key, so it counts as unreadable.
    if (!inSection)
        return std::nullopt;
    std::size_t pos = 0;
    std::string name;
    // "@" stands for the key's unnamed value, stored with an empty name. A line starting with an
    // empty quoted name reads the same way, and both are written back as "@".
    if (t.front() == '@') {
        pos = 1;
    } else if (auto quoted = ReadQuoted(t, pos)) {
        name = std::move(*quoted);
    } else {
        return std::nullopt;
    }
    while (pos < t.size() && IsBlank(t[pos]))
        ++pos;
    if (pos >= t.size() || t[pos] != '=')
        return std::nullopt;
    ++pos;
    while (pos < t.size() && IsBlank(t[pos]))
        ++pos;
    auto data = ReadQuoted(t, pos);
    // The closing quote must be the last character of the trimmed line. A remark after it, as in
    // "a"="b" ; note, makes the entire line unreadable rather than being dropped silently.
    if (!data || pos != t.size())
        return std::nullopt;
    return RegistryLine{RegistryLine::Kind::Value, {}, std::move(name), std::move(*data)};
}

std::filesystem::path ConfigHome()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config";
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return std::filesystem::path(pw->pw_dir) / ".config";
    return "/.config";
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix)
{
    // += lengthens the file name itself, giving registry.ini.lock beside registry.ini; /= would
    // make a path below the file.
    std::filesystem::path p = file;
    p += suffix;
    return p;
}

// Opens the settings file for reading. A FIFO or a device at its place must not block the call,
// so the file is opened without waiting and must turn out to be a regular file.
int OpenRegularFile(const std::filesystem::path& file, int& fd, struct stat& st)
{
    fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (err) {
        ::close(fd);
        fd = -1;
    }
    return err;
}

// Reads the whole file. Returns 0, ENOENT for a missing file, EFBIG for a file beyond
// kMaxRegistryFileBytes (nothing of it read), or another errno.
int ReadWholeFile(const std::filesystem::path& file, std::string& bytes)
{
    bytes.clear();
    int fd = -1;
    struct stat st
    {};
    if (int err = OpenRegularFile(file, fd, st))
        return err;
    if (st.st_size > static_cast<off_t>(kMaxRegistryFileBytes)) {
        ::close(fd);
        return EFBIG;
    }
    // The size is only a hint for the allocation. The loop reads until end of file, because the
    // file may grow or shrink after fstat.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // `bytes` may hold part of the file at this point; both callers return on this error
        // before they parse it.
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
        if (bytes.size() > kMaxRegistryFileBytes) { // it grew while being read
            ::close(fd);
            bytes.clear();
            return EFBIG;
        }
    }
    ::close(fd);
    return 0;
}

int ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes)
{
    ReplacementFile replacement(file, 0600);
    int err = replacement.Open();
    if (!err)
        err = replacement.Write(bytes);
    // Commit is reached only when opening and writing both gave 0, so a partly written replacement
    // is not put in place.
    return err ? err : replacement.Commit();
}

// Copies a file too large to be read whole, a piece at a time.
int CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to)
{
    int in = -1;
    struct stat st
    {};
    if (int err = OpenRegularFile(from, in, st))
        return err;
    ReplacementFile copy(to, 0600);
    int err = copy.Open();
    char chunk[65536];
    while (!err) {
        const ssize_t n = ::read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file is the only way to Commit. A failed read leaves the loop with its errno and
        // the copy uncommitted.
        if (n <= 0) {
            err = n < 0 ? errno : copy.Commit();
            break;
        }
        err = copy.Write(std::string_view(chunk, static_cast<std::size_t>(n)));
    }
    ::close(in);
    return err;
}

// An exclusive flock, released by close and so also by the death of the process holding it.
// A process that keeps the lock longer than `timeout` fails the wait with ETIMEDOUT instead of
// stalling its callers for as long as it holds it.
//
// A contended lock is waited for by a blocking flock on a helper thread rather than by polling:
// the kernel wakes a blocked waiter the moment the holder lets go, whereas a poller only gets in
// if it happens to try in the short gap before a busy writer takes the lock again, and can starve
// until its time runs out.
class FileLock
{
public:
    FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds timeout)
    {
        m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        // The first try does not block, so a free lock costs no thread; only EWOULDBLOCK, meaning
        // someone else holds it, leads to the timed wait.
        int err = TryLock(m_fd);
        if (err == EWOULDBLOCK)
            err = WaitForLock(timeout);
        if (err) {
            // After a timeout m_fd is already -1, because the waiting thread owns the descriptor
            // by then. Closing it here as well could hit an unrelated file that had been given the
            // same number.
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = -1;
            m_error = err;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    int Error() const { return m_error; }

private:
    static int TryLock(int fd)
    {
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EINTR)
                return errno;
        }
        return 0;
    }

    // What the waiting thread and the caller share; whichever of them is left holding it last
    // frees it, and a wait the caller gave up closes the descriptor once the lock comes.
    struct Wait
    {
        std::mutex mutex;
        std::condition_variable done;
        // Guarded by the mutex, and at most one of `finished` and `abandoned` becomes true.
        // Whichever side gets there first decides who closes the descriptor: the FileLock once the
        // wait has finished, the thread once the wait is abandoned.
        bool finished = false;
        bool abandoned = false;
        int error = 0;
    };

    int WaitForLock(std::chrono::milliseconds timeout)
    {
        auto wait = std::make_shared<Wait>();
        const int fd = m_fd;
        try {
            // The thread captures the shared state and the descriptor by value, not `this`: it is
            // detached and may still be blocked in flock after the FileLock is gone.
            std::thread([wait, fd] {
                int err = 0;
                while (::flock(fd, LOCK_EX) != 0) {
                    if (errno != EINTR) {
                        err = errno;
                        break;
                    }
                }
                std::lock_guard<std::mutex> hold(wait->mutex);
                if (wait->abandoned) {
                    ::close(fd);
                    return;
                }
                wait->error = err;
                wait->finished = true;
                wait->done.notify_one();
            }).detach();
        } catch (const std::system_error& e) {
            // A zero code is turned into EAGAIN, since returning 0 would tell the constructor that
            // the lock is held.
            return e.code().value() ? e.code().value() : EAGAIN;
        }
        std::unique_lock<std::mutex> hold(wait->mutex);
        // The condition is tested once more when the time runs out, and the mutex stays held until
        // `abandoned` is set. A lock that arrives at the last moment is therefore either used here
        // or closed by the thread, not leaked.
        if (wait->done.wait_for(hold, timeout, [&] { return wait->finished; }))
            return wait->error;
        wait->abandoned = true;
        m_fd = -1; // the waiting thread closes it
        return ETIMEDOUT;
    }

    // Once construction is over, either m_fd is open and m_error is 0, or m_fd is -1 and m_error
    // says why.
    int m_fd = -1;
    int m_error = 0;
};

} // namespace

// Reads line by line without ever failing as a whole; damage only raises the count. Given [A],
// "x"="1", [B and "y"="2", the document holds the section A with x, and unreadableLines is 2: the
// broken header and the y that follows it. A last line without a line feed is read like the
// others, and a final line feed adds no empty line.
RegistryDocument ParseRegistryText(std::string_view text)
{
    RegistryDocument doc;
    bool inSection = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!raw.empty() && raw.back() == '\r') // any run of CRs before the LF ends the line
            raw.remove_suffix(1);
        if (auto line = ParseLine(raw, inSection)) {
            inSection = inSection || line->kind == RegistryLine::Kind::Section;
            doc.lines.push_back(std::move(*line));
        } else {
            ++doc.unreadableLines;
            // A damaged header ends the section before it: the values after it belong to a key
            // that cannot be known, and are set aside with the rest of the damage.
            const std::string_view t = Trim(raw);
            if (!t.empty() && t.front() == '[')
                inSection = false;
        }
    }
    return doc;
}

// Writes the lines in document order, each ended by a single LF, so CRLF files come out with LF
// and blanks around "=" disappear. Unreadable lines are not in the document and so are missing
// from the result.
std::string FormatRegistryText(const RegistryDocument& doc)
{
    std::string out;
    for (const RegistryLine& line : doc.lines) {
        switch (line.kind) {
        case RegistryLine::Kind::Other:
            out += line.text;
            break;
        case RegistryLine::Kind::Section:
            out += '[';
            out += line.text;
            out += ']';
            break;
        case RegistryLine::Kind::Value:
            if (line.name.empty())
                out += '@';
            else
                AppendQuoted(out, line.name);
            out += '=';
            AppendQuoted(out, line.data);
            break;
        }
        out += '\n';
    }
    return out;
}

// Refuses an empty path and empty parts between backslashes: "\A", "A\" and "A\\B" all fail.
// Control characters are refused because the path is written unescaped in its header, where a line
// feed would split the line.
bool IsValidKeyPath(std::string_view path)
{
    if (path.empty() || path.front() == '\\' || path.back() == '\\')
        return false;
    char previous = '\0';
    for (char c : path) {
        if (IsControl(static_cast<unsigned char>(c)) || (c == '\\' && previous == '\\'))
            return false;
        previous = c;
    }
    return true;
}

bool KeyExists(const RegistryDocument& doc, std::string_view key)
{
    for (const RegistryLine& line : doc.lines) {
        if (line.kind != RegistryLine::Kind::Section)
            continue;
        if (SameName(line.text, key))
            return true;
        // A key also exists when only a key below it has a section: [Software\App\Main] makes
        // "Software\App" exist. Requiring a backslash right after the prefix keeps "Software\Ap"
        // from matching.
        if (line.text.size() > key.size() && line.text[key.size()] == '\\' &&
            SameName(std::string_view(line.text).substr(0, key.size()), key))
            return true;
    }
    return false;
}

// Searches all sections of the key, as a file may repeat one, and the first match wins. The
// pointer leads into `doc` and holds only until its lines change. An empty name finds the "@"
// value.
const std::string* FindValue(const RegistryDocument& doc, std::string_view key, std::string_view name)
{
    bool inKey = false;
    for (const RegistryLine& line : doc.lines) {
        if (line.kind == RegistryLine::Kind::Section)
            inKey = SameName(line.text, key);
        else if (inKey && line.kind == RegistryLine::Kind::Value && SameName(line.name, name))
            return &line.data;
    }
    return nullptr;
}

// Returns false without adding a header when the key is already there, even if only through a key
// below it.
bool AddKey(RegistryDocument& doc, std::string_view key)
{
    if (KeyExists(doc, key))
        return false;
    if (!doc.lines.empty() && !IsBlankLine(doc.lines.back()))
        doc.lines.push_back({});
    doc.lines.push_back({RegistryLine::Kind::Section, std::string(key), {}, {}});
    return true;
}

// Overwrites the first match, the same one FindValue returns, so a later duplicate cannot hide the
// new data. The name keeps the spelling it has in the document. False means the data was already
// equal, which lets a caller skip the write.
bool SetValue(RegistryDocument& doc, std::string_view key, std::string_view name, std::string_view data)
{
    bool inKey = false;
    for (RegistryLine& line : doc.lines) {
        if (line.kind == RegistryLine::Kind::Section) {
            inKey = SameName(line.text, key);
        } else if (inKey && line.kind == RegistryLine::Kind::Value && SameName(line.name, name)) {
            if (line.data == data)
                return false;
            line.data = data;
            return true;
        }
    }
    RegistryLine value{RegistryLine::Kind::Value, {}, std::string(name), std::string(data)};
    // The new value goes after the last value of the key's first section (or after its header).
    std::size_t insertAt = doc.lines.size();
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        if (!IsSectionOf(doc.lines[i], key))
            continue;
        // With [A] at 0, a value at 1, a blank line at 2 and [B] at 3, this starts at 1, moves to
        // 2 after the value and stops at 3. The new value lands at 2, ahead of the blank line that
        // parts the sections.
        insertAt = i + 1;
        for (std::size_t j = i + 1; j < doc.lines.size(); ++j) {
            if (doc.lines[j].kind == RegistryLine::Kind::Section)
                break;
            if (doc.lines[j].kind == RegistryLine::Kind::Value)
                insertAt = j + 1;
        }
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(value));
        return true;
    }
    if (!doc.lines.empty() && !IsBlankLine(doc.lines.back()))
        doc.lines.push_back({});
    doc.lines.push_back({RegistryLine::Kind::Section, std::string(key), {}, {}});
    doc.lines.push_back(std::move(value));
    return true;
}

bool DeleteValue(RegistryDocument& doc, std::string_view key, std::string_view name)
{
    bool inKey = false;
    bool found = false;
    // Removes every duplicate, otherwise FindValue would bring up the next one after a delete. The
    // state is captured by reference because the algorithm may copy the predicate, and it depends
    // on the lines being visited in order. The header stays, so a key emptied this way still
    // exists.
    std::erase_if(doc.lines, [&](const RegistryLine& line) {
        if (line.kind == RegistryLine::Kind::Section)
            inKey = SameName(line.text, key);
        bool match = inKey && line.kind == RegistryLine::Kind::Value && SameName(line.name, name);
        found = found || match;
        return match;
    });
    return found;
}

std::vector<std::pair<std::string, std::string>> Values(const RegistryDocument& doc, std::string_view key)
{
    std::vector<std::pair<std::string, std::string>> values;
    std::unordered_set<std::string> seen;
    bool inKey = false;
    for (const RegistryLine& line : doc.lines) {
        if (line.kind == RegistryLine::Kind::Section) {
            inKey = SameName(line.text, key);
            continue;
        }
        // Names are remembered in folded form, so of "Path" and "PATH" only the first is listed,
        // with its own spelling and data. This agrees with what FindValue returns for either.
        if (inKey && line.kind == RegistryLine::Kind::Value && seen.insert(Folded(line.name)).second)
            values.emplace_back(line.name, line.data);
    }
    return values;
}

std::vector<std::string> ValueNames(const RegistryDocument& doc, std::string_view key)
{
    std::vector<std::string> names;
    for (auto& [name, data] : Values(doc, key))
        names.push_back(std::move(name));
    return names;
}

std::filesystem::path RegistryFilePath()
{
    // The override is used exactly as given, so a relative path depends on the working directory.
    if (const char* file = std::getenv("FRETWISE_REGISTRY"); file && *file)
        return file;
    return ConfigHome() / "fretwise" / "registry.ini";
}

// A missing file counts as an empty document. On any other error `doc` keeps what it held before.
// Damaged lines are no error: they only show in doc.unreadableLines.
int ReadRegistryFile(const std::filesystem::path& file, RegistryDocument& doc)
{
    std::string bytes;
    int err = ReadWholeFile(file, bytes);
    if (err == ENOENT) {
        doc = {};
        return 0;
    }
    if (err)
        return err;
    doc = ParseRegistryText(bytes);
    return 0;
}

int UpdateRegistryFile(const std::filesystem::path& file, const RegistryChange& change,
                       std::chrono::milliseconds lockTimeout)
{
    std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return ec.value();
    }
    std::filesystem::path badCopy = WithSuffix(file, ".bad");
    bool keptCopy = false;
    {
        // The lock is on a file of its own because flock belongs to the opened file, not to its
        // name: once the settings file is replaced, a lock on the old one would no longer keep out
        // a process opening the new one. It covers reading as well as writing, so two updates
        // cannot both start from the same old text.
        FileLock lock(WithSuffix(file, ".lock"), lockTimeout);
        if (int err = lock.Error())
            return err;

        std::string bytes;
        int err = ReadWholeFile(file, bytes);
        // ReadWholeFile leaves `bytes` empty for a file that is too large, so the change starts
        // from an empty document and the new file holds only what it adds. The old content goes to
        // the .bad copy.
        const bool tooLarge = err == EFBIG;
        if (err && err != ENOENT && !tooLarge)
            return err; // never replace a file that could not be read
        RegistryDocument doc = ParseRegistryText(bytes);
        bool changed = false;
        // A nonzero result from the callback is passed on as it is, with nothing written.
        if (int refused = change(doc, changed))
            return refused;
        // Without a change even a damaged file stays as it is, and no .bad copy is made.
        if (!changed)
            return 0;
        const std::string text = FormatRegistryText(doc);
        if (text.size() > kMaxRegistryFileBytes)
            return EFBIG; // the file would be refused as damaged by the next reader
        // The copy must succeed before the settings file is replaced; if it fails, the update
        // gives up and the damaged file remains. There is one .bad name, so a later copy takes the
        // place of an earlier one.
        if (tooLarge || doc.unreadableLines > 0) {
            // The new file leaves out what could not be read, so that is kept before it goes.
            if (int copyErr =
                    tooLarge ? CopyFileAtomically(file, badCopy) : ReplaceFileAtomically(badCopy, bytes))
                return copyErr;
            keptCopy = true;
        }
        if (int writeErr = ReplaceFileAtomically(file, text))
            return writeErr;
    }
    // Runs after the block above has released the lock, so a handler that updates the same file
    // does not wait for a lock held by its own caller. It is called only once the new file is in
    // place.
    if (keptCopy)
        if (UnreadableFileHandler handler = g_unreadableHandler.load())
            handler(file.string(), badCopy.string());
    return 0;
}

void SetUnreadableFileHandler(UnreadableFileHandler handler)
{
    g_unreadableHandler.store(handler);
}

} // namespace fw::platform
