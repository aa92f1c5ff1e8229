#include "text_socket.h"

#include "platform/window/posted_message.h"
#include "socket_messages.h"
#include "support/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace fw {
namespace {

using namespace platform;

constexpr long kConnectAndClose = FD_CONNECT | FD_CLOSE;
constexpr long kReadConnectAndClose = FD_READ | FD_CONNECT | FD_CLOSE;
constexpr long kAllButOutOfBand = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

constexpr const char* kSendingText = "Sending text ";
constexpr const char* kReceiveError = "Error receiving data on socket 0x%llx";
constexpr const char* kConnectSucceeded = "A connection attempt succeeded on socket 0x%llx";
constexpr const char* kConnectFailed = "A connection attempt failed on socket 0x%llx";
constexpr const char* kNetworkDown =
    "The Windows Sockets implementation detected that the network subsystem failed";
constexpr const char* kAborted =
    "The connection on socket 0x%llx was aborted due to timeout or remote shutdown";
constexpr const char* kReset = "The connection on socket 0x%llx was reset by the remote side.";
constexpr const char* kCloseError = "Error %d closing socket 0x%llx";
constexpr const char* kTooMuch = "The answer on socket 0x%llx passed %llu bytes; the connection is closed";

unsigned long long NextIdentity()
{
    // Counting starts at 1, so 0 is not given to a socket; the atomic counter keeps identities
    // distinct across threads.
    static std::atomic<unsigned long long> next{1};
    return next++;
}

} // namespace

CTextSocket::CTextSocket(QObject* owner) : m_owner(owner), m_identity(NextIdentity()) {}

CTextSocket::~CTextSocket()
{
    CTextSocket::Close();
}

std::string CTextSocket::WithIdentity(const char* format) const
{
    // `format` must take the identity as its single argument; text beyond 159 characters is cut
    // off.
    char text[160];
    std::snprintf(text, sizeof text, format, m_identity);
    return text;
}

void CTextSocket::Post(int message, long long wParam, QByteArray payload) const
{
    if (m_owner)
        PostMessage(m_owner, message, wParam, static_cast<long long>(m_identity), std::move(payload));
}

bool CTextSocket::ConnectTo(const std::string& host, unsigned port)
{
    // Read and write events stay off until the first text is sent.
    AsyncSelect(kConnectAndClose);
    // A non-blocking connect normally reports WSAEWOULDBLOCK while the attempt goes on, so only
    // another error means that it did not start.
    if (!Connect(host, port) && GetLastSocketError() != WSAEWOULDBLOCK)
        return false;
    // A close never waits for the peer: the system still sends what was queued, in the
    // background, while a lingering close would hold the GUI thread until the peer took it.
    const linger noWait{0, 0};
    SetSockOpt(SO_LINGER, &noWait, sizeof noWait);
    return true;
}

bool CTextSocket::SendText(const char* text)
{
    AddLogEntry(0, kLogDebug, (kSendingText + std::string(text)).c_str(), "");
    if (!m_output.AddData(text, static_cast<unsigned>(std::strlen(text) + 1)))
        return false;
    return FlushOutput();
}

bool CTextSocket::FlushOutput()
{
    bool result = true;
    while (m_output.GetCount() > 0) {
        // The count is unsigned but Send takes an int, so one call offers at most 2^30 bytes and
        // the loop goes on with the rest.
        const int sent =
            Send(m_output.GetBuffer(), static_cast<int>(std::min(m_output.GetCount(), 1u << 30)));
        if (sent == SOCKET_ERROR) {
            // A network that can take no more for now is not a failure, and the rest stays queued.
            // Any other error gives false, and the Reset below drops the queue.
            result = GetLastSocketError() == WSAEWOULDBLOCK;
            break;
        }
        m_output.Increment(static_cast<unsigned>(sent));
    }
    if (m_output.GetCount() > 0 && result) {
        // The rest goes when the network can take more.
        AsyncSelect(kAllButOutOfBand);
        return true;
    }
    AsyncSelect(kReadConnectAndClose);
    m_output.Reset();
    return result;
}

void CTextSocket::OnSend(int /*error*/)
{
    FlushOutput();
}

void CTextSocket::OnReceive(int error)
{
    if (error != 0) {
        AddLogEntry(0, kLogLow, WithIdentity(kReceiveError).c_str(), "");
        return;
    }
    unsigned long ready = 0;
    GetBytesReady(ready);
    // One byte past the limit is enough to know that the answer passes it.
    const unsigned long long room = kMaxReceivedBytes - m_received;
    const unsigned take = static_cast<unsigned>(std::min<unsigned long long>(ready, room + 1));
    if (!m_input.CheckExpand(take + 1)) {
        AddLogEntry(0, kLogLow, WithIdentity(kReceiveError).c_str(), "");
        return;
    }
    const int got = Receive(m_input.GetEndBuffer(), static_cast<int>(take));
    if (got > 0) {
        m_input.IncreaseCount(static_cast<unsigned>(got));
    } else if (got == SOCKET_ERROR && GetLastSocketError() != WSAEWOULDBLOCK) {
        Post(WM_SOCKET_RECV_ERROR, GetLastSocketError());
    }
    const bool tooMuch = m_received + m_input.GetCount() > kMaxReceivedBytes;
    const unsigned count = tooMuch ? static_cast<unsigned>(room) : m_input.GetCount();
    m_received += count;
    // A zero byte inside the data ends the chunk there.
    m_input.GetBuffer()[count] = '\0';
    OnData(m_input.GetBuffer());
    m_input.Reset();
    if (tooMuch) {
        m_limitReached = true;
        char text[160];
        std::snprintf(text, sizeof text, kTooMuch, m_identity, kMaxReceivedBytes);
        AddLogEntry(kProgramLogFile, kLogLow, text, "");
        OnClose(WSAECONNABORTED);
        CAsyncSocket::Close();
    }
}

void CTextSocket::OnConnect(int error)
{
    AddLogEntry(0, kLogHigh, WithIdentity(error == 0 ? kConnectSucceeded : kConnectFailed).c_str(), "");
}

void CTextSocket::OnClose(int error)
{
    if (error != 0) {
        std::string text;
        switch (error) {
        case WSAENETDOWN:
            text = kNetworkDown;
            break;
        case WSAECONNABORTED:
            text = WithIdentity(kAborted);
            break;
        case WSAECONNRESET:
            text = WithIdentity(kReset);
            break;
        default: {
            char buffer[160];
            std::snprintf(buffer, sizeof buffer, kCloseError, error, m_identity);
            text = buffer;
        }
        }
        AddLogEntry(0, kLogLow, text.c_str(), "");
    }
    // OnReceive may already have reported the end, so a later call is still logged but posts
    // nothing. An error posts two messages, SOCKST_CLOSED_ERROR and then SOCKST_CLOSED.
    if (m_closeNotified)
        return;
    m_closeNotified = true;
    if (error != 0)
        Post(WM_SOCKET_STATUS, SOCKST_CLOSED_ERROR);
    Post(WM_SOCKET_STATUS, SOCKST_CLOSED);
}

void CTextSocket::Close()
{
    m_owner = nullptr;
    CAsyncSocket::Close();
}

} // namespace fw
