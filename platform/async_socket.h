#pragma once

#include <memory>
#include <string>
#include <sys/socket.h>
#include <vector>

class QSocketNotifier;

// An asynchronous TCP client socket on the GUI thread, in place of the class library's socket:
// a non-blocking POSIX stream socket whose network events reach virtual handlers from the event
// loop (Qt's QSocketNotifier, so a QCoreApplication is enough), in the order the network gave
// them and only for the event kinds asked for. Failures are reported with the Windows Sockets
// error numbers the socket layer knows; SocketErrorFromErrno is the one place that maps them.
namespace fw::platform {

// Event kinds.
inline constexpr long FD_READ = 0x01;
inline constexpr long FD_WRITE = 0x02;
inline constexpr long FD_OOB = 0x04;
inline constexpr long FD_ACCEPT = 0x08;
inline constexpr long FD_CONNECT = 0x10;
inline constexpr long FD_CLOSE = 0x20;
inline constexpr long FD_ALL_EVENTS = 0x3F;

// Error numbers.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
// A system error without a Windows Sockets number is reported as this plus its errno.
inline constexpr int kUnmappedSocketErrorBase = 20000;

inline constexpr int SOCKET_ERROR = -1;

// The Windows Sockets number of a POSIX errno.
int SocketErrorFromErrno(int posixError);

// The words for an error number of this layer, in lower case, as a message goes on after a
// colon: "connection refused", "host not found", "network is unreachable"; "error N" for a
// number it does not know.
std::string SocketErrorText(int error);

// True for the numbers of a host name that could not be looked up.
bool IsLookupError(int error);

// The error of the calling thread's last failed socket operation (0 when none failed yet).
int GetLastSocketError();
void SetLastSocketError(int error);

class CAsyncSocket
{
public:
    CAsyncSocket();
    // Closes a handle that is still open; no handler runs from then on.
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Makes a non-blocking stream socket bound to any local address on `port` (0: any port),
    // reporting the event kinds in `events`. An open handle is closed first. False, with the
    // last error set, when no socket can be made.
    bool Create(unsigned port = 0, long events = FD_ALL_EVENTS);

    // From now on reports the event kinds in `events` (a mask of FD_...).
    bool AsyncSelect(long events);

    // Starts connecting to `host` (a name, looked up here and now by getaddrinfo, or a numeric
    // IPv4 or IPv6 address) on `port`. The outcome arrives through OnConnect. Returns false
    // with the last error WSAEWOULDBLOCK while the connection is under way, as a non-blocking
    // connect does; any other last error means it failed at once (WSAHOST_NOT_FOUND for a name
    // that cannot be found). The addresses of a name are tried in turn until one answers.
    bool Connect(const std::string& host, unsigned port);

    // Offers bytes to the network; the number it took, or SOCKET_ERROR with the last error
    // (WSAEWOULDBLOCK when it takes none now: a write event follows once it can take more).
    // Never blocks and never raises SIGPIPE.
    int Send(const void* data, int size);

    // Takes up to `size` received bytes; 0 once the peer has closed and everything was taken,
    // SOCKET_ERROR with the last error otherwise. Another read event follows while bytes remain.
    int Receive(void* buffer, int size);

    // The number of bytes that Receive can take now.
    bool GetBytesReady(unsigned long& count);

    // A socket option, as setsockopt takes it.
    bool SetSockOpt(int option, const void* value, socklen_t length, int level = SOL_SOCKET);

    // Closes the handle. Events not yet handled are dropped; no handler runs from then on.
    virtual void Close();

    bool IsOpen() const { return m_fd >= 0; }
    long Events() const { return m_events; }

protected:
    // The event handlers, with an error number (0 for none). A read event is reported once for
    // data that has arrived and again only after Receive, a write event after the connection
    // is made and after a Send that would have blocked. The close of the connection by the
    // peer is reported once, after every byte received before it was taken.
    virtual void OnReceive(int /*error*/) {}
    virtual void OnSend(int /*error*/) {}
    virtual void OnConnect(int /*error*/) {}
    virtual void OnClose(int /*error*/) {}

private:
    struct Address
    {
        sockaddr_storage address;
        socklen_t length;
    };

    bool OpenHandle(int family);
    void ReleaseHandle();
    bool StartConnect();
    void UpdateNotifiers();
    void OnReadable();
    void OnWritable();
    void FinishConnect();
    void ReportClose(int error);
    template <typename Handler> void Dispatch(Handler handler);

    int m_fd = -1;
    int m_family = 0;
    unsigned m_port = 0;
    long m_events = 0;
    bool m_connecting = false;
    bool m_connected = false;
    bool m_closeSeen = false;
    bool m_readArmed = false;
    bool m_writeArmed = false;
    int m_dispatching = 0;
    std::vector<Address> m_addresses;
    std::size_t m_nextAddress = 0;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    // Cleared when the object goes, so that a dispatch never touches it afterwards.
    std::shared_ptr<bool> m_alive;
};

} // namespace fw::platform
