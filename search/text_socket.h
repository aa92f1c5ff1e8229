#pragma once

#include "platform/async_socket.h"
#include "search/logic/transfer_outcome.h"
#include "support/logic/data_buffer.h"

#include <QByteArray>
#include <QPointer>
#include <string>

class QObject;

namespace fw {

// A client socket for text: connects without blocking, queues outgoing text and sends it as fast
// as the network takes it, hands every receive event's bytes to OnData as one zero-terminated
// chunk, logs each connection event and tells its owner about the connection's end by posted
// messages, at most once.
class CTextSocket : public platform::CAsyncSocket
{
public:
    // `owner` receives the messages; null posts none.
    explicit CTextSocket(QObject* owner);
    ~CTextSocket() override;

    // Starts the connection (asking for connect and close events only); false when it could not
    // be started. The outcome arrives through OnConnect.
    bool ConnectTo(const std::string& host, unsigned port);
    // Queues the text and its terminating zero byte and sends what the network takes now; the
    // rest goes on write events. False after a hard send error, which drops what was queued.
    bool SendText(const char* text);
    // Clears the owner first, so that nothing is posted from then on, then closes the handle.
    void Close() override;

    // The socket's identity in its messages and log entries ("0x%x"): unique while the process
    // lives, so a message of a deleted socket never passes for one of a later socket.
    unsigned long long Identity() const { return m_identity; }
    QObject* Owner() const { return m_owner; }

    // The most bytes one connection delivers (the answers' limit). A host that sends more is cut
    // off as if the connection had failed, and LimitReached tells so.
    static constexpr unsigned long long kMaxReceivedBytes = kMaxAnswerBytes;
    bool LimitReached() const { return m_limitReached; }

protected:
    void OnConnect(int error) override;
    void OnReceive(int error) override;
    void OnSend(int error) override;
    void OnClose(int error) override;
    // One received chunk; the text is valid only during the call.
    virtual void OnData(const char* text) = 0;

    void Post(int message, long long wParam, QByteArray payload = {}) const;
    // "text 0x<identity>" for the log.
    std::string WithIdentity(const char* format) const;

private:
    bool FlushOutput();

    bool m_closeNotified = false;
    QPointer<QObject> m_owner;
    CDataBuffer m_input;
    CDataBuffer m_output;
    unsigned long long m_received = 0;
    bool m_limitReached = false;
    unsigned long long m_identity;
};

} // namespace fw
