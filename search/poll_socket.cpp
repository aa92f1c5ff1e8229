/*
 * Carries a request and its answer over a text socket and reports the steps to the owner. The
 * state runs from offline through connecting, connected, awaiting and receiving back to offline,
 * in a query or a file variant that the Connect method chooses. OnConnect, SendRequest and
 * OnReceive advance it from the state they find, so the request has to be sent after OnConnect has
 * succeeded. Notices are posted, so the owner handles them later and may by then have another
 * socket.
 */
#include "poll_socket.h"

#include "platform/window/app_services.h"
#include "search/logic/connection_state.h"
#include "socket_messages.h"
#include "support/log.h"

namespace fw {
namespace {

constexpr const char* kReceiveError = "Error receiving data on socket";
constexpr const char* kUnexpectedData = "Receiving unexpected data on socket";

} // namespace

CPollSocket::CPollSocket(QObject* owner) : CTextSocket(owner), m_state(CONN_OFFLINE)
{
    ReportState();
}

int CPollSocket::ReportState()
{
    if (platform::IAppServices* services = platform::AppServices())
        services->ShowConnectionState(GetConnectionStateText(m_state));
    return m_state;
}

void CPollSocket::SetState(int state)
{
    m_state = state;
    ReportState();
}

bool CPollSocket::ConnectToQueryHost(const std::string& host, unsigned port)
{
    // Set before the connection starts, because OnConnect picks the connected state from it.
    SetState(CONN_CONNECTING_QUERY);
    Post(WM_SOCKET_STATUS, SOCKST_CONNECTING_QUERY);
    return OpenConnection(host, port);
}

bool CPollSocket::ConnectToFileHost(const std::string& host, unsigned port)
{
    SetState(CONN_CONNECTING_FILE);
    Post(WM_SOCKET_STATUS, SOCKST_CONNECTING_FILE);
    return OpenConnection(host, port);
}

bool CPollSocket::OpenConnection(const std::string& host, unsigned port)
{
    try {
        // Without a socket no failure notice is posted; the caller has to go by the false result.
        if (!Create(0, platform::FD_ALL_EVENTS)) {
            SetState(CONN_OFFLINE);
            AddLogEntry(kProgramLogFile, kLogLow, kCreateFailed, "");
            return false;
        }
        if (!ConnectTo(host, port)) {
            // Read at once, before another socket call can replace the error.
            m_connectError = platform::GetLastSocketError();
            Post(WM_SOCKET_STATUS, SOCKST_CONNECT_FAILED);
            SetState(CONN_OFFLINE);
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

void CPollSocket::OnConnect(int error)
{
    CTextSocket::OnConnect(error);
    if (error != 0) {
        m_connectError = error;
        Post(WM_SOCKET_STATUS, SOCKST_CONNECT_FAILED);
        SetState(CONN_OFFLINE);
        return;
    }
    if (m_state == CONN_CONNECTING_QUERY)
        m_state = CONN_CONNECTED_QUERY;
    else if (m_state == CONN_CONNECTING_FILE)
        m_state = CONN_CONNECTED_FILE;
    Post(WM_SOCKET_STATUS, SOCKST_CONNECTED);
    ReportState();
}

bool CPollSocket::SendRequest(const std::string& text)
{
    // The state moves before the text goes out, so that OnReceive already finds the awaiting state
    // when the answer arrives.
    if (m_state == CONN_CONNECTED_QUERY)
        m_state = CONN_AWAITING_QUERY;
    else if (m_state == CONN_CONNECTED_FILE)
        m_state = CONN_AWAITING_FILE;
    ReportState();
    return SendText(text.c_str());
}

void CPollSocket::OnReceive(int error)
{
    if (error != 0)
        AddLogEntry(kProgramLogFile, kLogLow, kReceiveError, "");
    // The first chunk moves awaiting to receiving; later chunks skip this and are read directly.
    if (m_state == CONN_AWAITING_QUERY) {
        SetState(CONN_RECEIVING_QUERY);
        Post(WM_SOCKET_STATUS, SOCKST_RECEIVING_QUERY);
    } else if (m_state == CONN_AWAITING_FILE) {
        SetState(CONN_RECEIVING_FILE);
        Post(WM_SOCKET_STATUS, SOCKST_RECEIVING_FILE);
    }
    if (m_state == CONN_RECEIVING_QUERY || m_state == CONN_RECEIVING_FILE) {
        ReportState();
        CTextSocket::OnReceive(error);
        return;
    }
    // The data stays with the network.
    AddLogEntry(kProgramLogFile, kLogLow, kUnexpectedData, "");
}

void CPollSocket::OnClose(int error)
{
    SetState(CONN_OFFLINE);
    CTextSocket::OnClose(error);
}

void CPollSocket::OnData(const char* text)
{
    // The bytes are copied into the message, which outlives this call.
    Post(WM_SOCKET_TEXT, SOCKTEXT_APPEND, QByteArray(text));
}

} // namespace fw
