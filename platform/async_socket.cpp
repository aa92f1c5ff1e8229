/*
 * Gives a non-blocking TCP client socket the manner of Winsock's asynchronous sockets on top of
 * POSIX calls and Qt notifiers. Create opens and binds a handle, Connect looks up the host and
 * tries its addresses in turn, and from then on the notifiers drive OnReadable and OnWritable,
 * which call the virtual OnConnect, OnReceive, OnSend and OnClose. Read and write events are told
 * once and then wait to be armed again by Receive or by a Send that would block. Failures are left
 * as Winsock numbers in a per-thread last error, and the thread needs a running Qt event loop.
 */
#include "async_socket.h"

#include <QSocketNotifier>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fw::platform {
namespace {

// Successful calls do not reset this, so it means something only right after a call that reported
// failure.
thread_local int t_lastError = 0;

int LookupError(int code)
{
    switch (code) {
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_FAIL:
        return WSANO_RECOVERY;
    case EAI_MEMORY:
        return WSAENOBUFS;
    case EAI_FAMILY:
    case EAI_SERVICE:
    case EAI_SOCKTYPE:
        return WSAEINVAL;
    // Here getaddrinfo leaves the real cause in errno, so LookupError has to run before any other
    // call can change it.
    case EAI_SYSTEM:
        return SocketErrorFromErrno(errno);
    default:
        return WSAHOST_NOT_FOUND;
    }
}

} // namespace

int SocketErrorFromErrno(int posixError)
{
    switch (posixError) {
    case 0:
        return 0;
    case EINTR:
        return WSAEINTR;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EINVAL:
        return WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    // Where the two constants are equal, as on Linux, a second case label with the same value
    // would not compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN:
        return WSAEWOULDBLOCK;
    case EINPROGRESS:
        return WSAEINPROGRESS;
    case EALREADY:
        return WSAEALREADY;
    case ENOTSOCK:
    case EBADF:
        return WSAENOTSOCK;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case EPIPE:
    case ESHUTDOWN:
        return WSAESHUTDOWN;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    default:
        // Adding the errno to the base keeps the number reversible: SocketErrorText subtracts the
        // base to get it back.
        return kUnmappedSocketErrorBase + posixError;
    }
}

std::string SocketErrorText(int error)
{
    switch (error) {
    case WSAHOST_NOT_FOUND:
        return "host not found";
    case WSATRY_AGAIN:
        return "the host name could not be looked up now";
    case WSANO_RECOVERY:
        return "the name server failed";
    default:
        break;
    }
    // The system's words for the errno that the number stands for.
    int posix = 0;
    if (error > kUnmappedSocketErrorBase)
        posix = error - kUnmappedSocketErrorBase;
    // Searches the mapping backwards, and the lowest errno wins where several share a number. On
    // Linux EPERM is 1 and EACCES is 13, so WSAEACCES gets the words for EPERM. Unmapped
    // candidates give numbers above the base, which cannot match here.
    for (int candidate = 1; posix == 0 && candidate < 200; ++candidate) {
        if (SocketErrorFromErrno(candidate) == error)
            posix = candidate;
    }
    if (posix == 0)
        return "error " + std::to_string(error);
    std::string text = std::strerror(posix);
    // Lowers the first letter to match the fixed phrases above: "Connection refused" becomes
    // "connection refused".
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

bool IsLookupError(int error)
{
    return error == WSAHOST_NOT_FOUND || error == WSATRY_AGAIN || error == WSANO_RECOVERY;
}

int GetLastSocketError()
{
    return t_lastError;
}

void SetLastSocketError(int error)
{
    t_lastError = error;
}

// The flag is shared so that it can outlive the socket: Dispatch holds a copy and sees there
// whether a handler destroyed the object.
CAsyncSocket::CAsyncSocket() : m_alive(std::make_shared<bool>(true)) {}

CAsyncSocket::~CAsyncSocket()
{
    *m_alive = false;
    CAsyncSocket::Close();
}

// IPv6 is tried only when no IPv4 handle can be had, and StartConnect swaps the handle if an
// address needs the other family. Port 0 lets the system choose the local port.
bool CAsyncSocket::Create(unsigned port, long events)
{
    // Not the virtual Close: a derived socket's own closing is not asked for here.
    CAsyncSocket::Close();
    m_port = port;
    m_events = events;
    return OpenHandle(AF_INET) || OpenHandle(AF_INET6);
}

// Replaces the current handle but leaves m_addresses and m_nextAddress alone, because StartConnect
// calls this in the middle of its list. On failure m_fd stays -1.
bool CAsyncSocket::OpenHandle(int family)
{
    ReleaseHandle();
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetLastSocketError(SocketErrorFromErrno(errno));
        return false;
    }
    sockaddr_storage any{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&any);
        in6->sin6_family = AF_INET6;
        in6->sin6_addr = in6addr_any;
        in6->sin6_port = htons(static_cast<uint16_t>(m_port));
        length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&any);
        in4->sin_family = AF_INET;
        in4->sin_addr.s_addr = htonl(INADDR_ANY);
        in4->sin_port = htons(static_cast<uint16_t>(m_port));
        length = sizeof(sockaddr_in);
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&any), length) != 0) {
        // errno is read before close, which may overwrite it.
        SetLastSocketError(SocketErrorFromErrno(errno));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_family = family;
    m_readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    m_writeNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(m_readNotifier.get(), &QSocketNotifier::activated, m_readNotifier.get(),
                     [this] { Dispatch([this] { OnReadable(); }); });
    QObject::connect(m_writeNotifier.get(), &QSocketNotifier::activated, m_writeNotifier.get(),
                     [this] { Dispatch([this] { OnWritable(); }); });
    // Qt creates notifiers enabled. Neither m_connecting nor m_connected is set yet, so this turns
    // both off until a connection is under way.
    UpdateNotifiers();
    return true;
}

void CAsyncSocket::ReleaseHandle()
{
    // A notifier that is delivering its signal right now goes once that is over.
    for (std::unique_ptr<QSocketNotifier>* notifier : {&m_readNotifier, &m_writeNotifier}) {
        if (!*notifier)
            continue;
        (*notifier)->setEnabled(false);
        if (m_dispatching > 0)
            notifier->release()->deleteLater();
        else
            notifier->reset();
    }
    // The descriptor is closed after its notifiers are off, as the system may hand the same number
    // to the next file opened.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_connecting = m_connected = m_closeSeen = m_readArmed = m_writeArmed = false;
}

void CAsyncSocket::Close()
{
    ReleaseHandle();
    m_addresses.clear();
    m_nextAddress = 0;
}

bool CAsyncSocket::AsyncSelect(long events)
{
    if (m_fd < 0) {
        SetLastSocketError(WSAENOTSOCK);
        return false;
    }
    // m_writeArmed is left as it is: a write event still armed while FD_WRITE was not chosen is
    // reported once it is.
    m_events = events;
    // A changed choice looks at the socket afresh, as the network may have news for it.
    m_readArmed = true;
    UpdateNotifiers();
    return true;
}

// Needs a handle from Create. The result is false even when an attempt has started; WSAEWOULDBLOCK
// as the last error marks that case, and the outcome then comes through OnConnect.
bool CAsyncSocket::Connect(const std::string& host, unsigned port)
{
    if (m_fd < 0) {
        SetLastSocketError(WSAENOTSOCK);
        return false;
    }
    if (m_connecting || m_connected) {
        SetLastSocketError(m_connected ? WSAEISCONN : WSAEALREADY);
        return false;
    }
    if (host.empty() || port > 65535) {
        SetLastSocketError(host.empty() ? WSAHOST_NOT_FOUND : WSAEINVAL);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // The lookup is synchronous and holds up the calling thread, event loop included, until it
    // ends.
    const int code = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (code != 0) {
        SetLastSocketError(LookupError(code));
        return false;
    }
    m_addresses.clear();
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // OpenHandle treats whatever is not IPv6 as IPv4, so other families must not get into the
        // list.
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6)
            continue;
        Address address{};
        std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        m_addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    m_nextAddress = 0;
    return StartConnect();
}

bool CAsyncSocket::StartConnect()
{
    // Stands only if the list has no address to try; otherwise the last failure replaces it.
    int error = WSAHOST_NOT_FOUND;
    bool fresh = true;
    while (m_nextAddress < m_addresses.size()) {
        // The index moves on before the attempt, so when FinishConnect calls again after a
        // failure, the next address is taken.
        const Address& address = m_addresses[m_nextAddress++];
        const int family = address.address.ss_family;
        // After a failed attempt the socket's state is unspecified: every attempt but the first
        // gets a new one.
        if ((!fresh || family != m_family) && !OpenHandle(family)) {
            error = GetLastSocketError();
            // m_fd is -1 now, so the next address must open a handle even if its family equals
            // m_family.
            fresh = false;
            continue;
        }
        fresh = false;
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0 ||
            errno == EINPROGRESS) {
            // Even a connection made at once is reported through OnConnect.
            m_connecting = true;
            UpdateNotifiers();
            SetLastSocketError(WSAEWOULDBLOCK);
            return false;
        }
        error = SocketErrorFromErrno(errno);
    }
    SetLastSocketError(error);
    return false;
}

// May take fewer bytes than asked, and a short count does not arm OnSend. A caller waiting for
// OnSend must keep sending until WSAEWOULDBLOCK. MSG_NOSIGNAL turns a broken connection into an
// EPIPE error instead of a signal that would end the process.
int CAsyncSocket::Send(const void* data, int size)
{
    if (m_fd < 0) {
        SetLastSocketError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    const ssize_t sent = ::send(m_fd, data, static_cast<std::size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0)
        return static_cast<int>(sent);
    SetLastSocketError(SocketErrorFromErrno(errno));
    if (GetLastSocketError() == WSAEWOULDBLOCK) {
        m_writeArmed = true;
        UpdateNotifiers();
    }
    return SOCKET_ERROR;
}

int CAsyncSocket::Receive(void* buffer, int size)
{
    if (m_fd < 0) {
        SetLastSocketError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    const ssize_t got = ::recv(m_fd, buffer, static_cast<std::size_t>(size), MSG_DONTWAIT);
    // Saved first, since the Qt calls in UpdateNotifiers may change errno.
    const int error = got < 0 ? SocketErrorFromErrno(errno) : 0;
    // Armed whatever the result, so leftover data is told again: with 100 bytes waiting and a
    // Receive of 40, the other 60 bring another OnReceive.
    m_readArmed = true;
    UpdateNotifiers();
    if (got >= 0)
        return static_cast<int>(got);
    SetLastSocketError(error);
    return SOCKET_ERROR;
}

bool CAsyncSocket::GetBytesReady(unsigned long& count)
{
    int ready = 0;
    if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &ready) != 0) {
        SetLastSocketError(m_fd < 0 ? WSAENOTSOCK : SocketErrorFromErrno(errno));
        count = 0;
        return false;
    }
    count = static_cast<unsigned long>(ready);
    return true;
}

bool CAsyncSocket::SetSockOpt(int option, const void* value, socklen_t length, int level)
{
    if (m_fd < 0 || ::setsockopt(m_fd, level, option, value, length) != 0) {
        SetLastSocketError(m_fd < 0 ? WSAENOTSOCK : SocketErrorFromErrno(errno));
        return false;
    }
    return true;
}

// Must follow each change to the flags or m_events. The notifiers fire for as long as the
// condition holds, so one left on after its event was told would keep waking the loop. While
// connecting, the write side is on whatever m_events says, because writability marks the end of
// the attempt.
void CAsyncSocket::UpdateNotifiers()
{
    if (m_fd < 0)
        return;
    const bool open = m_connected && !m_closeSeen;
    m_readNotifier->setEnabled(open && m_readArmed && (m_events & (FD_READ | FD_CLOSE)));
    m_writeNotifier->setEnabled(m_connecting || (open && m_writeArmed && (m_events & FD_WRITE)));
}

template <typename Handler> void CAsyncSocket::Dispatch(Handler handler)
{
    // The handler may delete this socket, so the flag is copied to the stack and members are
    // touched afterwards only if it is still true.
    const std::shared_ptr<bool> alive = m_alive;
    ++m_dispatching;
    handler();
    if (*alive)
        --m_dispatching;
}

void CAsyncSocket::OnReadable()
{
    if (m_fd < 0 || !m_connected || m_closeSeen)
        return;
    char peek = 0;
    // Peeking tells data from an orderly end (0) without taking a byte away from Receive.
    const ssize_t n = ::recv(m_fd, &peek, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        // Told once; Receive asks for the next time.
        m_readArmed = false;
        UpdateNotifiers();
        if (m_events & FD_READ)
            OnReceive(0);
        return;
    }
    if (n == 0) {
        ReportClose(0);
        return;
    }
    // These three mean there is no news after all; the notifier stays armed for the next signal.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        ReportClose(SocketErrorFromErrno(errno));
}

void CAsyncSocket::OnWritable()
{
    if (m_fd < 0)
        return;
    if (m_connecting) {
        FinishConnect();
        return;
    }
    if (!m_connected || m_closeSeen || !(m_events & FD_WRITE) || !m_writeArmed)
        return;
    // Disarmed before the call, as a Send inside OnSend may arm it again and clearing it
    // afterwards would lose that.
    m_writeArmed = false;
    UpdateNotifiers();
    OnSend(0);
}

void CAsyncSocket::FinishConnect()
{
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the background connect; writability alone comes with success
    // and failure alike.
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    m_connecting = false;
    if (error == 0) {
        m_connected = true;
        m_readArmed = true;
        // This makes the first OnSend follow the connection without a blocked Send before it.
        m_writeArmed = true;
        m_addresses.clear();
        UpdateNotifiers();
        if (m_events & FD_CONNECT)
            OnConnect(0);
        return;
    }
    // The next address of the name, if it has one, before giving up.
    SetLastSocketError(SocketErrorFromErrno(error));
    if (m_nextAddress < m_addresses.size()) {
        StartConnect();
        // StartConnect returns false either way, so m_connecting is what shows that another
        // attempt is under way.
        if (m_connecting)
            return;
    }
    const int reported = GetLastSocketError();
    UpdateNotifiers();
    if (m_events & FD_CONNECT)
        OnConnect(reported);
}

void CAsyncSocket::ReportClose(int error)
{
    // Set before OnClose, since an ended stream stays readable and would be reported again and
    // again. The handle itself stays open until Close or the destructor.
    m_closeSeen = true;
    UpdateNotifiers();
    if (error != 0)
        SetLastSocketError(error);
    if (m_events & FD_CLOSE)
        OnClose(error);
}

} // namespace fw::platform
