#pragma once

#include "text_socket.h"

#include <string>

namespace fw {

// The transfer socket of the search window: a text socket with the state machine of its two
// exchanges, a query to a search host and a file fetch from a file host. Every state change is
// shown in the main window's title (through the application's ShowConnectionState), and every
// received chunk is posted to the owner as WM_SOCKET_TEXT.
class CPollSocket : public CTextSocket
{
public:
    explicit CPollSocket(QObject* owner);

    // Start a connection of the given kind; true when it has been started. A connection that
    // cannot be started posts SOCKST_CONNECT_FAILED (unless no socket could be made at all).
    bool ConnectToQueryHost(const std::string& host, unsigned port);
    bool ConnectToFileHost(const std::string& host, unsigned port);
    // Moves a connected transfer on to awaiting its answer and sends the text.
    bool SendRequest(const std::string& text);

    int State() const { return m_state; }
    // The error number of a connection that could not be made (at once or later), else 0.
    int ConnectError() const { return m_connectError; }
    // Shows the state in the main window's title and returns it.
    int ReportState();

    static constexpr const char* kCreateFailed = "Unable to create Poll Socket";

protected:
    void OnConnect(int error) override;
    void OnReceive(int error) override;
    void OnClose(int error) override;
    void OnData(const char* text) override;

private:
    bool OpenConnection(const std::string& host, unsigned port);
    void SetState(int state);

    int m_state;
    int m_connectError = 0;
};

} // namespace fw
