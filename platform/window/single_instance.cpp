/*
 * Lets the first start of a program listen on a local socket and later starts pass their file
 * names to it as one encoded message. Claim decides the role under a file lock: it connects as a
 * client first, and listens only when that connection fails. On the listening side a connection is
 * checked for its user, its bytes are gathered until a message is whole, the answer goes back, and
 * the files reach the receiver in a later event. Everything after Claim runs from the server's
 * event loop, and hand-overs wait in a queue until SetReceiver has supplied a receiver.
 */
#include "single_instance.h"

#include "platform/instance_message_logic.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::platform {
namespace {

constexpr int kConnectMilliseconds = 1000;
// A peer that connects and sends nothing whole for this long is dropped.
constexpr int kIdleMilliseconds = 5000;
// Dynamic property on each accepted socket that holds the bytes of a message not yet whole, so the
// buffer lives and dies with its connection.
constexpr const char* kBufferProperty = "fwInstanceBytes";

// A folder of the user's own: made rwx for the user only when missing, refused when it belongs to
// someone else or others may enter it (a planted folder in /tmp).
bool PrivateFolder(const QByteArray& folder)
{
    // An existing folder is no failure here; whether it is acceptable is decided by the checks
    // below.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {};
    // lstat does not follow a symbolic link, so a link fails S_ISDIR even when it points to a good
    // folder. Mode 0700 passes the mask, while 0750 leaves 050 and is refused.
    return ::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// Keeps the display a single file name component: ":0" becomes "_0", "wayland-0" stays as it is,
// and a slash cannot add a folder level.
QString Sanitised(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += c.isLetterOrNumber() && c.unicode() < 128        ? c
               : c == QLatin1Char('.') || c == QLatin1Char('-') ? c
                                                                : QLatin1Char('_');
    return out;
}

// Whether the peer on a connected local socket is this process's user.
bool SameUser(QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    const int fd = static_cast<int>(socket.socketDescriptor());
    // The kernel supplies these credentials, so the peer cannot state a user of its own choosing.
    // A socket without a descriptor, or a failed query, counts as another user.
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Holds an exclusive lock on a file while it lives; without the file, nothing.
class FileLock
{
public:
    explicit FileLock(const QString& path)
        : m_fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        // flock blocks until the other holder lets go; a signal can interrupt the wait, which is
        // then taken up again.
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd;
};

QString ActivationToken()
{
    QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return token.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : token;
}

} // namespace

SingleInstance::SingleInstance(QString socketPath) : m_path(std::move(socketPath)) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close(); // removes the socket file
}

QString SingleInstance::DefaultSocketPath(const QString& program, const QString& display)
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    // The runtime folder must be absolute and private itself, or the /tmp folder is used. With
    // program "app", user id 1000 and display ":0" that gives /tmp/app-1000/instance-_0.
    if (base.startsWith(QLatin1Char('/')) && PrivateFolder(base.toLocal8Bit()))
        folder = base + QLatin1Char('/') + program;
    else
        folder = QStringLiteral("/tmp/%1-%2").arg(program).arg(::getuid());
    if (!PrivateFolder(folder.toLocal8Bit()))
        return QString();
    return folder + QStringLiteral("/instance-") + Sanitised(display);
}

SingleInstance::Start SingleInstance::Claim(const QStringList& files, bool handOver)
{
    if (m_path.isEmpty())
        return Start::Primary;
    // Held until Claim returns, so looking for a listener and becoming one are a single step: a
    // second start waits here and then finds the first one listening. Without it, both could see
    // nobody and the later one would remove the other's socket.
    const FileLock lock(m_path + QStringLiteral(".lock"));
    if (handOver) {
        switch (HandOver(files)) {
        case HandOverResult::Taken:
            return Start::HandedOver;
        case HandOverResult::NoAnswer:
            return Start::Beside;
        case HandOverResult::NotRunning:
            break;
        }
    } else {
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(kConnectMilliseconds))
            return Start::Beside;
    }
    // Nobody listens: a socket file left by a program that ended without closing it goes.
    QLocalServer::removeServer(m_path);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Failing to listen does not stop the program: it runs as Primary with Listening() false, and
    // later starts cannot reach it.
    if (!m_server->listen(m_path)) {
        m_server.reset();
        return Start::Primary;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(),
                     [this] { OnNewConnection(); });
    return Start::Primary;
}

bool SingleInstance::Listening() const
{
    return m_server != nullptr && m_server->isListening();
}

SingleInstance::HandOverResult SingleInstance::HandOver(const QStringList& files)
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kConnectMilliseconds))
        return HandOverResult::NotRunning;
    InstanceMessage message;
    for (const QString& file : files)
        message.files.push_back(file.toStdString());
    message.activationToken = ActivationToken().toStdString();
    const std::string bytes = EncodeInstanceMessage(message);
    socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    QByteArray answer;
    const QDeadlineTimer deadline(kAnswerMilliseconds);
    // The deadline covers writing and reading together: if sending took 1200 ms, 3800 ms remain
    // for the answer. The loop also ends when the peer disconnects.
    while (!deadline.hasExpired() && socket.state() == QLocalSocket::ConnectedState &&
           !answer.contains(kInstanceMessageTaken.data())) {
        const int left = static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1));
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(left);
        else if (socket.waitForReadyRead(left))
            answer += socket.readAll();
    }
    // The peer disconnects right after answering, so the answer may still be buffered when the
    // loop ends on the state check.
    answer += socket.readAll();
    return answer.contains(kInstanceMessageTaken.data()) ? HandOverResult::Taken : HandOverResult::NoAnswer;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Deletion is deferred, so the pointer stays valid for the rest of this function even
        // after an abort.
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!SameUser(*socket)) {
            socket->abort();
            continue;
        }
        QPointer<QLocalSocket> guarded(socket);
        QTimer::singleShot(kIdleMilliseconds, socket, [guarded] {
            if (guarded)
                guarded->abort();
        });
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { OnReadable(socket); });
        // Bytes that came before readyRead was connected raise no further signal by themselves.
        if (socket->bytesAvailable() > 0)
            OnReadable(socket);
    }
}

void SingleInstance::OnReadable(QLocalSocket* socket)
{
    QByteArray bytes = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // No value means the bytes cannot be a message, 0 means more must arrive, and any other value
    // is the length of the whole message. The view points into `bytes`, which must therefore
    // outlive the decoding.
    const std::optional<std::size_t> length = InstanceMessageLength(view);
    if (!length) {
        socket->abort();
        return;
    }
    if (*length == 0) {
        socket->setProperty(kBufferProperty, bytes);
        return;
    }
    const std::optional<InstanceMessage> message = DecodeInstanceMessage(view.substr(0, *length));
    socket->setProperty(kBufferProperty, QByteArray());
    if (!message) {
        socket->abort();
        return;
    }
    // Answered before the files are opened, so the waiting start can end without using up its time
    // while this program is busy.
    socket->write(kInstanceMessageTaken.data(), static_cast<qint64>(kInstanceMessageTaken.size()));
    socket->flush();
    socket->disconnectFromServer();
    QStringList files;
    for (const std::string& file : message->files)
        files.append(QString::fromStdString(file));
    const QString token = QString::fromStdString(message->activationToken);
    // After this event: opening a file may run a message box's loop.
    QTimer::singleShot(0, m_server.get(), [this, files, token] { Deliver(files, token); });
}

void SingleInstance::Deliver(const QStringList& files, const QString& token)
{
    if (!m_receiver) {
        m_pending.emplace_back(files, token);
        return;
    }
    m_receiver(files, token);
}

void SingleInstance::SetReceiver(Receiver receiver)
{
    m_receiver = std::move(receiver);
    if (!m_receiver || m_pending.empty() || !m_server)
        return;
    QTimer::singleShot(0, m_server.get(), [this] {
        std::vector<std::pair<QStringList, QString>> pending;
        // Emptied before delivering, because Deliver appends to m_pending again if the receiver
        // has been cleared meanwhile, which would disturb a loop over the member itself.
        pending.swap(m_pending);
        for (const auto& [files, token] : pending)
            Deliver(files, token);
    });
}

} // namespace fw::platform
