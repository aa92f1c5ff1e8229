#pragma once

#include "standard_ids.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>

// Posted window messages: an event numbered like the message (WM_USER + n), carrying its two
// parameters and owning its payload, handled by the receiver when the event loop reaches it.
namespace fw::platform {

class PostedMessage : public QEvent
{
public:
    PostedMessage(int message, long long wParam, long long lParam, QByteArray payload = {})
        : QEvent(TypeOf(message)), m_message(message), m_wParam(wParam), m_lParam(lParam),
          m_payload(std::move(payload))
    {}

    // The event type of a message number.
    static QEvent::Type TypeOf(int message)
    {
        return static_cast<QEvent::Type>(QEvent::User + (message - WM_USER));
    }

    int Message() const { return m_message; }
    long long WParam() const { return m_wParam; }
    long long LParam() const { return m_lParam; }
    const QByteArray& Payload() const { return m_payload; }

private:
    int m_message;
    long long m_wParam;
    long long m_lParam;
    QByteArray m_payload;
};

// Queues the message for `receiver`; safe from any thread. The event is deleted after delivery,
// or with the receiver if it goes first.
inline void PostMessage(QObject* receiver, int message, long long wParam = 0, long long lParam = 0,
                        QByteArray payload = {})
{
    QCoreApplication::postEvent(receiver, new PostedMessage(message, wParam, lParam, std::move(payload)));
}

} // namespace fw::platform
