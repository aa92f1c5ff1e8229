#include "file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::platform {

namespace {

// Closes a file descriptor when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool ReadWholeFile(const QString& path, QByteArray& bytes)
{
    // Opening without waiting: a FIFO would otherwise block until a writer came. What is opened
    // must then be a regular file of a size the program can take.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st
    {};
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kMaxDocumentBytes)
        return false;
    // One buffer of the file's size, plus room to notice a file that grows while it is read.
    QByteArray data(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        if (size == data.size()) {
            if (size > kMaxDocumentBytes)
                return false;
            data.resize(std::min<qsizetype>(size * 2 + 4096, kMaxDocumentBytes + 1));
        }
        const ssize_t n =
            ::read(file.Get(), data.data() + size, static_cast<std::size_t>(data.size() - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        size += n;
    }
    if (size > kMaxDocumentBytes)
        return false;
    data.resize(size);
    bytes = std::move(data);
    return true;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    QSaveFile file(target);
    // Never fall back to writing the file in place, which a crash would leave truncated.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace fw::platform
