// fretwise-tool search: a real query to a search host through the search window's transfer
// socket, with the results listed as `results` lists them.
#include "command.h"
#include "option_values.h"
#include "platform/window/posted_message.h"
#include "search/logic/http_answer.h"
#include "search/logic/result_page.h"
#include "search/logic/search_query.h"
#include "search/logic/transfer_outcome.h"
#include "search/poll_socket.h"
#include "search/socket_messages.h"
#include "search_output.h"
#include "search_usage.h"
#include "standard_output.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

namespace fw::tool {
namespace {

constexpr const char* kUnableToLocate = "Unable to locate %s. The sever may be temporarily off-line.";

// Qt's own notices are not the tool's output.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "fretwise-tool: %s\n", message.toLocal8Bit().constData());
}

// One query, driven as the search window drives it: the request goes out once the host has
// answered the connection, the answer is collected until the host closes.
class QueryRun : public QObject
{
public:
    QueryRun(std::string server, unsigned port, std::string request, int stallSeconds)
        : m_server(std::move(server)), m_port(port), m_request(std::move(request)),
          m_stallSeconds(stallSeconds)
    {
        m_stall.setSingleShot(true);
        m_stall.setInterval(stallSeconds * 1000);
        connect(&m_stall, &QTimer::timeout, this, [this] {
            Fail("no answer from " + m_server + " for " + std::to_string(m_stallSeconds) + " seconds");
        });
    }

    // The answer, or the failure's text in `error`.
    bool Run(std::string& answer, std::string& error)
    {
        m_socket = std::make_unique<CPollSocket>(this);
        if (!m_socket->ConnectToQueryHost(m_server, m_port)) {
            error = UnableToLocate();
            return false;
        }
        m_stall.start();
        m_loop.exec();
        m_socket->Close();
        answer = m_answer;
        error = m_error;
        return m_error.empty();
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() < QEvent::User)
            return QObject::event(e);
        const auto* message = static_cast<const platform::PostedMessage*>(e);
        if (message->Message() == WM_SOCKET_TEXT) {
            m_answer += message->Payload().toStdString();
            m_stall.start();
        } else if (message->Message() == WM_SOCKET_STATUS) {
            OnStatus(static_cast<int>(message->WParam()));
        }
        return true;
    }

private:
    void OnStatus(int code)
    {
        switch (code) {
        case SOCKST_CONNECTED:
            m_stall.start();
            if (!m_socket->SendRequest(m_request))
                Fail("cannot send the query to " + m_server);
            break;
        case SOCKST_CONNECT_FAILED:
            Fail(UnableToLocate());
            break;
        case SOCKST_CLOSED_ERROR:
            Fail("the connection to " + m_server + " broke off");
            break;
        case SOCKST_CLOSED:
            m_loop.quit();
            break;
        default:
            break;
        }
    }

    void Fail(const std::string& error)
    {
        if (m_error.empty())
            m_error = error;
        m_loop.quit();
    }

    std::string UnableToLocate() const
    {
        char text[512];
        std::snprintf(text, sizeof text, kUnableToLocate, m_server.c_str());
        return text;
    }

    std::string m_server;
    unsigned m_port;
    std::string m_request;
    int m_stallSeconds;
    std::unique_ptr<CPollSocket> m_socket;
    std::string m_answer;
    std::string m_error;
    QTimer m_stall;
    QEventLoop m_loop;
};

int RunSearch(Args args)
{
    std::string words;
    std::string server;
    std::string format;
    std::string country = "USA";
    int port = 80;
    int timeout = 30;
    bool haveServer = false, haveFormat = false, first = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--server") {
            server = OptionValue(args, i);
            haveServer = true;
        } else if (arg == "--format") {
            format = OptionValue(args, i);
            haveFormat = true;
        } else if (arg == "--country") {
            country = OptionValue(args, i);
        } else if (arg == "--port") {
            port = IntegerOption(arg, OptionValue(args, i), 1, 65535);
        } else if (arg == "--timeout") {
            timeout = IntegerOption(arg, OptionValue(args, i), 1, 3600);
        } else if (arg.starts_with("--")) {
            throw UsageError("search: unknown option '" + std::string(arg) + "'");
        } else {
            words += (first ? "" : " ") + std::string(arg);
            first = false;
        }
    }
    if (!haveServer)
        throw UsageError("search: missing --server HOST");
    if (!haveFormat)
        throw UsageError("search: missing --format FORMAT");

    qInstallMessageHandler(QuietQt);
    static int argc = 1;
    static char program[] = "fretwise-tool";
    static char* argv[] = {program, nullptr};
    QCoreApplication app(argc, argv);

    std::string answer, error;
    QueryRun query(server, static_cast<unsigned>(port), BuildQueryRequest(words, format), timeout);
    if (!query.Run(answer, error))
        throw Failure(error);
    const HttpAnswer parsed = ParseHttpAnswer(answer);
    const QueryVerdict verdict = JudgeQueryAnswer(parsed, {}, server);
    if (verdict.failure)
        throw Failure(*verdict.failure);
    const std::string json =
        ResultPageJson(ParseResultPage(verdict.page, server, country, IsRedirect(parsed)), server);
    WriteStandardOutput(json);
    return 0;
}

} // namespace

extern const Command kSearchCommand{"search", kSearchUsage, RunSearch};

} // namespace fw::tool
