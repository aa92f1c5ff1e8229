/*
 * Runs one request to a host and returns the answer or an error text, blocking the caller until
 * then. On the socket path, Run opens the connection and enters a local event loop; socket
 * messages arrive in event, which feeds the reader or calls OnStatus, while a single-shot timer
 * calls OnWatchdog. Both end the run through Finish, directly or by way of Fail, which sets m_done
 * and quits the loop. A secure request goes to RunHttpsExchange instead. The socket path needs an
 * application object, as QEventLoop does.
 */
#include "exchange_run.h"

#include "platform/async_socket.h"
#include "platform/window/posted_message.h"
#include "search/https_exchange.h"
#include "search/poll_socket.h"
#include "search/socket_messages.h"

#include <algorithm>
#include <chrono>

namespace fw::tool {

// m_stall is built from the member m_request, not from the moved-from parameter, so m_request must
// stay declared before it. A stallSeconds of 0 becomes 1.
ExchangeRun::ExchangeRun(ExchangeRequest request)
    : m_request(std::move(request)), m_stall(std::chrono::seconds(std::max(1, m_request.stallSeconds)))
{
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] { OnWatchdog(); });
}

ExchangeRun::~ExchangeRun()
{
    if (m_socket)
        m_socket->Close();
}

ExchangeResult ExchangeRun::Run()
{
    m_socket = std::make_unique<CPollSocket>(this);
    const bool started = m_request.query ? m_socket->ConnectToQueryHost(m_request.host, m_request.port)
                                         : m_socket->ConnectToFileHost(m_request.host, m_request.port);
    if (!started) {
        const int error = m_socket->ConnectError();
        m_result.error =
            platform::IsLookupError(error) || m_request.host.empty()
                ? FormatMessage(kUnableToLocate, {m_request.host})
                : FormatMessage(kCouldNotConnect, {m_request.host, platform::SocketErrorText(error)});
        return m_result;
    }
    m_watchdog.start(std::chrono::seconds(std::max(1, m_request.connectSeconds)));
    // A failure may have called Finish already. Quitting a loop that is not yet running has no
    // effect, so exec would then wait with nothing left to end it.
    if (!m_done)
        m_loop.exec();
    m_socket->Close();
    return m_result;
}

bool ExchangeRun::event(QEvent* e)
{
    if (e->type() < QEvent::User)
        return QObject::event(e);
    // Custom events are taken to be PostedMessage, so no other kind may be posted to this object.
    const auto* message = static_cast<const platform::PostedMessage*>(e);
    // Messages that come after Finish or belong to another socket are swallowed, so a finished
    // result no longer changes.
    if (m_done || !m_socket || static_cast<unsigned long long>(message->LParam()) != m_socket->Identity())
        return true;
    if (message->Message() == WM_SOCKET_TEXT) {
        const QByteArray& chunk = message->Payload();
        m_reader.Append(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
        m_stall.Received(static_cast<std::uint64_t>(chunk.size()));
        // An answer without a status line is not ended here, even when the reader calls it
        // complete; it runs on until the host closes.
        if (m_reader.Complete() && m_reader.Answer().hasStatusLine)
            Finish();
    } else if (message->Message() == WM_SOCKET_STATUS) {
        OnStatus(static_cast<int>(message->WParam()));
    }
    return true;
}

void ExchangeRun::OnStatus(int code)
{
    switch (code) {
    case SOCKST_CONNECTED:
        m_connected = true;
        m_stall.Start(StallWatch::Clock::now());
        // Started before the send, so that a failed send can stop it through Fail and Finish; the
        // other order would leave it running after the end.
        m_watchdog.start(std::chrono::duration_cast<std::chrono::milliseconds>(m_stall.NextCheck() -
                                                                               StallWatch::Clock::now()));
        if (!m_socket->SendRequest(m_request.text))
            Fail("cannot send the request to " + m_request.authority);
        break;
    case SOCKST_CONNECT_FAILED: {
        const int error = m_socket->ConnectError();
        Fail(platform::IsLookupError(error)
                 ? FormatMessage(kUnableToLocate, {m_request.authority})
                 : FormatMessage(kCouldNotConnect, {m_request.authority, platform::SocketErrorText(error)}));
        break;
    }
    case SOCKST_CLOSED_ERROR:
        m_result.end.brokenOff = true;
        break;
    case SOCKST_CLOSED:
        m_result.end.cutAtLimit = m_socket->LimitReached();
        Finish();
        break;
    default:
        break;
    }
}

void ExchangeRun::OnWatchdog()
{
    if (m_done)
        return;
    if (!m_connected) {
        Fail(FormatMessage(
            kCouldNotConnect,
            {m_request.host, FormatMessage(kConnectTimedOut, {std::to_string(m_request.connectSeconds)})}));
        return;
    }
    if (m_stall.Stalled(StallWatch::Clock::now())) {
        Fail(StallMessage(m_request.authority, m_stall.PeriodBytes(), m_stall.Period().count()));
        return;
    }
    // The cast drops fractions, so 0.4 ms left would become 0. The floor of 1 ms also covers a
    // check time that has already passed.
    m_watchdog.start(
        std::max(std::chrono::milliseconds(1), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   m_stall.NextCheck() - StallWatch::Clock::now())));
}

void ExchangeRun::Fail(const std::string& error)
{
    if (m_result.error.empty())
        m_result.error = error;
    Finish();
}

void ExchangeRun::Finish()
{
    m_done = true;
    m_watchdog.stop();
    m_result.answer = m_reader.Answer();
    m_loop.quit();
}

ExchangeResult RunExchange(const ExchangeRequest& request)
{
    // The socket branch sends text while the HTTPS branch uses path and from, so a caller that may
    // go either way fills them all.
    if (!request.secure) {
        ExchangeRun run(request);
        return run.Run();
    }
    HttpsExchangeRequest https;
    https.authority = request.authority;
    https.host = request.host;
    https.port = request.port;
    https.path = request.path;
    https.query = request.query;
    https.from = request.from;
    https.connectSeconds = request.connectSeconds;
    https.stallSeconds = request.stallSeconds;
    const HttpsExchangeResult got = RunHttpsExchange(https, nullptr, {});
    return ExchangeResult{got.error, got.answer, got.end};
}

} // namespace fw::tool
