#include "song_text.h"

#include "command.h"
#include "song_input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::tool {
namespace {

// Files from this size on get memory of their own; smaller ones are read into a string.
constexpr std::size_t kLargeFile = 1 << 20;
constexpr std::size_t kHugePage = 2 << 20;

[[noreturn]] void CannotRead(const std::string& shownName)
{
    throw Failure("cannot read " + shownName + ": " + std::strerror(errno));
}

// Reads into [at, at + room) until the end of the input or the room is full; returns the count.
std::size_t ReadInto(int descriptor, char* at, std::size_t room, const std::string& shownName)
{
    std::size_t got = 0;
    while (got < room) {
        const ssize_t n = ::read(descriptor, at + got, room - got);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CannotRead(shownName);
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// True when a carriage return in `text` has no line feed after it.
bool HasLoneCarriageReturn(std::string_view text)
{
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\r', end - p))); ++p)
        if (p + 1 == end || p[1] != '\n')
            return true;
    return false;
}

struct Descriptor
{
    int value;
    ~Descriptor()
    {
        if (value >= 0)
            ::close(value);
    }
};

} // namespace

SongText::SongText(std::string_view path)
{
    if (path == "-") {
        ReadStream(STDIN_FILENO, "standard input");
    } else {
        const std::string name(path);
        const Descriptor file{::open(name.c_str(), O_RDONLY | O_CLOEXEC)};
        if (file.value < 0)
            throw Failure("cannot open " + name + ": " + std::strerror(errno));
        struct stat status
        {};
        const bool large = ::fstat(file.value, &status) == 0 && S_ISREG(status.st_mode) &&
                           static_cast<std::size_t>(status.st_size) >= kLargeFile;
        if (!large || !ReadLarge(file.value, static_cast<std::size_t>(status.st_size), name))
            ReadStream(file.value, name);
    }
    CompleteLoneReturns();
}

SongText::~SongText()
{
    if (m_mapped != nullptr)
        ::munmap(m_mapped, m_mappedSize);
}

void SongText::ReadStream(int descriptor, const std::string& shownName)
{
    // What a large read may have read already stays at the front.
    std::size_t size = m_text.size();
    for (;;) {
        m_text.resize(std::max<std::size_t>(size + (1 << 16), m_text.size() * 2));
        const std::size_t got = ReadInto(descriptor, m_text.data() + size, m_text.size() - size, shownName);
        size += got;
        if (size < m_text.size())
            break;
    }
    m_text.resize(size);
    m_view = m_text;
}

bool SongText::ReadLarge(int descriptor, std::size_t expected, const std::string& shownName)
{
    // Room for the file and a little more, to see its end in the same read; a file that grew
    // meanwhile goes on in a string.
    m_mappedSize = (expected + kHugePage) / kHugePage * kHugePage;
    void* memory = ::mmap(nullptr, m_mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        m_mappedSize = 0;
        return false;
    }
    m_mapped = static_cast<char*>(memory);
#ifdef MADV_HUGEPAGE
    ::madvise(m_mapped, m_mappedSize, MADV_HUGEPAGE); // a hint: without it the pages are small
#endif
    const std::size_t got = ReadInto(descriptor, m_mapped, m_mappedSize, shownName);
    m_view = std::string_view(m_mapped, got);
    if (got < m_mappedSize)
        return true;
    m_text.assign(m_mapped, got);
    ::munmap(m_mapped, m_mappedSize);
    m_mapped = nullptr;
    m_mappedSize = 0;
    return false;
}

void SongText::CompleteLoneReturns()
{
    if (!HasLoneCarriageReturn(m_view))
        return;
    m_text = CompleteLoneCarriageReturns(std::string(m_view));
    m_view = m_text;
    if (m_mapped != nullptr) {
        ::munmap(m_mapped, m_mappedSize);
        m_mapped = nullptr;
        m_mappedSize = 0;
    }
}

} // namespace fw::tool
