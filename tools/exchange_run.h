#pragma once

#include "search/logic/http_answer.h"
#include "search/logic/stall_watch.h"
#include "search/logic/transfer_outcome.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <memory>
#include <string>

namespace fw {
class CPollSocket;
}

namespace fw::tool {

// What a host was asked and how long the run waits, as the search window waits.
struct ExchangeRequest
{
    // Over TLS (through libcurl) instead of the transfer socket.
    bool secure = false;
    // The host with its port as the server or the link writes it, for the messages.
    std::string authority;
    std::string host;
    unsigned port = 80;
    // The path of an HTTPS request (the text is for the socket).
    std::string path;
    std::string from;
    // A query ("GET path\n") or a file request (BuildFileRequest).
    bool query = true;
    std::string text;
    int connectSeconds = 10;
    int stallSeconds = 30;
};

// How an exchange ended: the answer as far as it came, or the failure's message.
struct ExchangeResult
{
    std::string error;
    HttpAnswer answer;
    AnswerEnd end;
};

// One exchange through the search window's transfer socket, driven as the window drives it: the
// request goes out once the host has answered the connection; the answer is read until the host
// closes or the answer is whole by its framing; the connect time-out and the stall rule
// (StallWatch) give up on a host that does not answer.
class ExchangeRun : public QObject
{
public:
    explicit ExchangeRun(ExchangeRequest request);
    ~ExchangeRun() override;

    ExchangeResult Run();

protected:
    bool event(QEvent* e) override;

private:
    void OnStatus(int code);
    void OnWatchdog();
    void Fail(const std::string& error);
    void Finish();

    ExchangeRequest m_request;
    std::unique_ptr<CPollSocket> m_socket;
    HttpAnswerReader m_reader;
    ExchangeResult m_result;
    bool m_connected = false;
    bool m_done = false;
    StallWatch m_stall;
    QTimer m_watchdog;
    QEventLoop m_loop;
};

// The exchange over the socket (ExchangeRun) or, for a secure one, over HTTPS on this thread.
ExchangeResult RunExchange(const ExchangeRequest& request);

} // namespace fw::tool
