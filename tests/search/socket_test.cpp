// The transfer sockets against real servers on loopback: the states of a query and of a file
// fetch, the sending and receiving rules, and every way a host can misbehave.
#include "platform/async_socket.h"
#include "platform/private_network.h"
#include "platform/test_environment.h"
#include "search/logic/connection_state.h"
#include "search/logic/file_request.h"
#include "search/poll_socket.h"
#include "socket_recorder.h"
#include "support/log.h"
#include "test_servers.h"

#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace fw::test {
namespace {

using namespace std::chrono_literals;
using platform::FD_CLOSE;
using platform::FD_CONNECT;
using platform::FD_READ;
using platform::FD_WRITE;

// Qt allows one application object per process, so it is built on the first call and shared by
// later tests. It is never deleted, and argc and argv are static because QCoreApplication refers
// to them for as long as it lives.
QCoreApplication& CoreApplication()
{
    static int argc = 1;
    static char name[] = "fw-search-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// A transfer socket whose close handler the test can call as the network would.
class ClosablePollSocket : public CPollSocket
{
public:
    using CPollSocket::CPollSocket;
    using CPollSocket::OnClose;
};

// The order of the members matters. They are built as m_env, states, owner and destroyed in
// reverse, and a socket made in a test body goes before them, so the owner pointer it was given
// stays valid for its whole life.
class SocketTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no socket is opened
        // when the private network is not there.
        ASSERT_TRUE(InPrivateNetwork()) << "cannot enter a private network namespace";
        CoreApplication();
        InitLogFile(kProgramLogFile);
        // Some tests look for lines marked <99> as well as <2>, so the level must let both
        // through.
        SetLogLevel(kLogAll);
    }

    std::string Log() const
    {
        // Reads the file from its start on each call, so a test can poll it while the sockets are
        // still logging.
        std::ifstream in(m_env.DataFolder() / "FRW.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A socket owned by the recorder that sends `request` once it is connected.
    std::unique_ptr<CPollSocket> SendingSocket(const std::string& request)
    {
        // The callback refers to the socket object on the heap, not to the unique_ptr, so
        // returning the pointer does not disturb it. It must not run once the socket is destroyed:
        // a test that makes another socket has to replace onMessage before the event loop runs
        // again.
        auto socket = std::make_unique<CPollSocket>(&owner);
        owner.onMessage = [&socket = *socket, request](const SocketRecorder::Message& m) {
            if (m.message == WM_SOCKET_STATUS && m.wParam == SOCKST_CONNECTED)
                socket.SendRequest(request);
        };
        return socket;
    }

    // Both ways a transfer can end: after a connection, or without ever having one.
    // SOCKST_CLOSED_ERROR is left out because SOCKST_CLOSED follows it, and stopping at the first
    // would miss the second.
    bool Closed() const { return owner.Has(SOCKST_CLOSED) || owner.Has(SOCKST_CONNECT_FAILED); }

    TestEnvironment m_env;
    StateRecorder states;
    SocketRecorder owner;
};

// Holds no zero byte, since one would cut the received text short, as AZeroByteEndsAChunk shows.
const std::string kPage = "<html><body><a href=/songs/a.crd>A</a></body></html>\n";

TEST_F(SocketTest, AQueryRunsThroughItsStatesAndDeliversThePage)
{
    TestServer server({.kind = ServerKind::SearchHost, .answer = kPage});
    auto socket = SendingSocket("GET /search?q=let+it+be\n");
    ASSERT_TRUE(socket->ConnectToQueryHost("127.0.0.1", server.Port()));
    ASSERT_TRUE(RunUntil([&] { return Closed(); }));

    // The line has 24 characters and the zero byte makes 25. The length is given because a string
    // built from the bare literal would stop before that zero.
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{std::string("GET /search?q=let+it+be\n\0", 25)}));
    EXPECT_EQ(owner.Statuses(), (std::vector<int>{SOCKST_CONNECTING_QUERY, SOCKST_CONNECTED,
                                                  SOCKST_RECEIVING_QUERY, SOCKST_CLOSED}));
    EXPECT_EQ(owner.Text(), kPage);
    // The title shows a step that has no status message of its own: "Awaiting query response"
    // comes between SOCKST_CONNECTED and SOCKST_RECEIVING_QUERY, once the request is sent.
    EXPECT_EQ(states.Changes(),
              (std::vector<std::string>{"Off-Line", "Connecting to query host", "Connected to query host",
                                        "Awaiting query response", "Receiving query response", "Off-Line"}));
    EXPECT_EQ(socket->State(), CONN_OFFLINE);
    // Status and text messages alike carry the identity of their socket in lParam, and the socket
    // still reports the same identity after the close.
    for (const SocketRecorder::Message& m : owner.messages)
        EXPECT_EQ(m.lParam, static_cast<long long>(socket->Identity()));

    // The fixed text takes 47 characters and a 64-bit number at most 16 hex digits, so with the
    // ending zero 64 of the 80 bytes can be used.
    char connected[80];
    std::snprintf(connected, sizeof connected, "<2> A connection attempt succeeded on socket 0x%llx",
                  socket->Identity());
    const std::string log = Log();
    EXPECT_NE(log.find(connected), std::string::npos) << log;
    EXPECT_NE(log.find("<99> Sending text GET /search?q=let+it+be\n"), std::string::npos) << log;
}

TEST_F(SocketTest, AnIpv6HostIsReachedToo)
{
    TestServer server({.kind = ServerKind::SearchHost, .answer = kPage, .address = "::1"});
    // Checked first so that a machine without an IPv6 loopback address fails here and not in the
    // connection.
    ASSERT_TRUE(server.Listening());
    auto socket = SendingSocket("GET /\n");
    ASSERT_TRUE(socket->ConnectToQueryHost("::1", server.Port()));
    ASSERT_TRUE(RunUntil([&] { return Closed(); }));
    EXPECT_EQ(owner.Text(), kPage);
}

// Unlike the query tests this one connects by name, so the lookup of "localhost" is covered too.
// The text must equal the whole answer, status line and blank line included: the socket passes on
// what it receives without parsing it.
TEST_F(SocketTest, AFileFetchRunsThroughTheFileStates)
{
    const std::string answer = "HTTP/1.1 200 OK\r\n\r\nC G Am F\r\n";
    TestServer server({.kind = ServerKind::FileHost, .answer = answer});
    auto socket = SendingSocket(BuildFileRequest("/dir/song.crd", "songs@fretwise.example.org", "localhost"));
    ASSERT_TRUE(socket->ConnectToFileHost("localhost", server.Port()));
    ASSERT_TRUE(RunUntil([&] { return Closed(); }));

    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "GET /dir/song.crd HTTP/1.1\nFrom: songs@fretwise.example.org\n"
                                    "Host: localhost\nUser-Agent: FRW\n\n" +
                                        std::string(1, '\0'));
    EXPECT_EQ(owner.Statuses(), (std::vector<int>{SOCKST_CONNECTING_FILE, SOCKST_CONNECTED,
                                                  SOCKST_RECEIVING_FILE, SOCKST_CLOSED}));
    EXPECT_EQ(owner.Text(), answer);
    EXPECT_EQ(states.Changes(),
              (std::vector<std::string>{"Off-Line", "Connecting to file host", "Connected to file host",
                                        "Awaiting file", "Receiving file", "Off-Line"}));
}

// A Recorder server answers only when it has seen a zero byte. If the socket left it out, no
// answer would come and RunUntil would give up after its 20 seconds.
TEST_F(SocketTest, ATextGoesOutWithItsZeroByte)
{
    TestServer server({.kind = ServerKind::Recorder, .answer = "ok"});
    auto socket = SendingSocket("abc");
    ASSERT_TRUE(socket->ConnectToQueryHost("127.0.0.1", server.Port()));
    ASSERT_TRUE(RunUntil([&] { return Closed(); }));
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{std::string("abc\0", 4)}));
}

TEST_F(SocketTest, APartialSendCompletesInOrderAndThenStopsAskingForWriteEvents)
{
    // A request far larger than the connection's buffers, to a host that starts reading late.
    std::string big;
    // The text counts up as "0,1,2,", so a piece that is lost, repeated or swapped changes the
    // result, which a run of one letter would hide.
    for (int i = 0; big.size() < 12u * 1024 * 1024; ++i)
        big += std::to_string(i) + ",";
    TestServer server(
        {.kind = ServerKind::Recorder, .answer = "ok", .fault = ServerFault::ReadLate, .pause = 300ms});
    CPollSocket socket(&owner);
    bool sent = false;
    long eventsAfterSend = 0;
    // The event mask is taken right after SendRequest returns, while the host is still in its 300
    // ms pause. The call reports success although the rest of the request is still queued, and
    // FD_WRITE in the mask is what lets that rest go out later.
    owner.onMessage = [&](const SocketRecorder::Message& m) {
        if (m.message == WM_SOCKET_STATUS && m.wParam == SOCKST_CONNECTED) {
            sent = socket.SendRequest(big);
            eventsAfterSend = socket.Events();
        }
    };
    ASSERT_TRUE(socket.ConnectToQueryHost("127.0.0.1", server.Port()));
    ASSERT_TRUE(RunUntil([&] { return Closed(); }));
    EXPECT_TRUE(sent);
    EXPECT_EQ(eventsAfterSend, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
    ASSERT_EQ(server.Requests().size(), 1u);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings of 12 MiB on a
    // failure.
    EXPECT_TRUE(server.Requests()[0] == big + std::string(1, '\0')) << "the request arrived out of order";
    EXPECT_EQ(owner.Text(), "ok");
}

TEST_F(SocketTest, BytesThatCameBeforeTheRequestAreReadAfterIt)
{
    TestServer server(
        {.kind = ServerKind::SearchHost, .answer = "the page", .fault = ServerFault::BytesBeforeRequest});
    CPollSocket socket(&owner);
    ASSERT_TRUE(socket.ConnectToQueryHost("127.0.0.1", server.Port()));
    ASSERT_TRUE(RunUntil([&] { return owner.Has(SOCKST_CONNECTED); }));
    // That nothing arrives can only be shown by waiting: the loop gets time to handle a read event
    // for the early bytes, which must neither post text nor change the state.
    RunFor(200ms);
    EXPECT_TRUE(owner.Chunks().empty());
    EXPECT_EQ(socket.State(), CONN_CONNECTED_QUERY);

    ASSERT_TRUE(socket.SendRequest("GET /x\n"));
    ASSERT_TRUE(RunUntil([&] { return Closed(); }));
    // The early bytes are kept and come out ahead of the answer, as one text, once the request has
    // been sent.
    EXPECT_EQ(owner.Text(), "early bytes the page");
    EXPECT_EQ(Log().find("unexpected"), std::string::npos);
}

TEST_F(SocketTest, AZeroByteEndsAChunk)
{
    // The length 7 keeps the inner zero byte and the "def" after it in the answer. Only "abc" may
    // reach the owner; the rest of that chunk is dropped.
    TestServer server({.kind = ServerKind::SearchHost, .answer = std::string("abc\0def", 7)});
    auto socket = SendingSocket("GET /x\n");
    ASSERT_TRUE(socket->ConnectToQueryHost("127.0.0.1", server.Port()));
    ASSERT_TRUE(RunUntil([&] { return Closed(); }));
    EXPECT_EQ(owner.Chunks(), (std::vector<std::string>{"abc"}));
}

TEST_F(SocketTest, DataInAStateThatExpectsNoneIsLoggedAndLeftUnread)
{
    TestServer server(
        {.kind = ServerKind::Recorder, .answer = "answer", .fault = ServerFault::BytesBeforeRequest});
    CPollSocket socket(&owner);
    ASSERT_TRUE(socket.ConnectToQueryHost("127.0.0.1", server.Port()));
    ASSERT_TRUE(RunUntil([&] { return owner.Has(SOCKST_CONNECTED); }));
    // Text sent without SendRequest leaves the socket connected, not awaiting an answer.
    ASSERT_TRUE(socket.SendText("x"));
    // The log line is the only sign to wait for, since unexpected data posts no message to the
    // owner.
    ASSERT_TRUE(
        RunUntil([&] { return Log().find("Receiving unexpected data on socket") != std::string::npos; }));
    RunFor(100ms);
    EXPECT_TRUE(owner.Chunks().empty());
    EXPECT_EQ(socket.State(), CONN_CONNECTED_QUERY);
    // Bytes still ready on the socket prove that the data was only noted and not read and thrown
    // away.
    unsigned long ready = 0;
    ASSERT_TRUE(socket.GetBytesReady(ready));
    EXPECT_GT(ready, 0u);
}

TEST_F(SocketTest, CloseNotificationsArePostedOnce)
{
    // The host neither answers nor closes by itself, so the only close notifications are the three
    // calls made below.
    TestServer server({.kind = ServerKind::SearchHost, .answer = {}, .fault = ServerFault::Stall});
    ClosablePollSocket socket(&owner);
    ASSERT_TRUE(socket.ConnectToQueryHost("127.0.0.1", server.Port()));
    ASSERT_TRUE(RunUntil([&] { return owner.Has(SOCKST_CONNECTED); }));
    socket.OnClose(platform::WSAECONNRESET);
    socket.OnClose(0);
    socket.OnClose(platform::WSAECONNABORTED);
    RunFor(50ms);
    // Three calls yield a single SOCKST_CLOSED_ERROR and a single SOCKST_CLOSED. The log is not
    // limited in this way: the last call adds no status, yet its abort message is expected below.
    EXPECT_EQ(owner.Statuses(), (std::vector<int>{SOCKST_CONNECTING_QUERY, SOCKST_CONNECTED,
                                                  SOCKST_CLOSED_ERROR, SOCKST_CLOSED}));
    const std::string log = Log();
    EXPECT_NE(log.find("was reset by the remote side."), std::string::npos);
    EXPECT_NE(log.find("was aborted due to timeout or remote shutdown"), std::string::npos);
}

TEST_F(SocketTest, NothingIsPostedAfterClose)
{
    TestServer server({.kind = ServerKind::SearchHost, .answer = kPage});
    CPollSocket socket(&owner);
    ASSERT_TRUE(socket.ConnectToQueryHost("127.0.0.1", server.Port()));
    ASSERT_TRUE(RunUntil([&] { return owner.Has(SOCKST_CONNECTED); }));
    ASSERT_TRUE(socket.SendRequest("GET /x\n"));
    // The answer and the host's close wait on the socket, unhandled, when it is closed: the wait
    // for them runs no event loop, which would hand them on.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The request leaves within SendRequest itself, so the server can answer although no event
    // loop runs here.
    while (server.BytesSent() < kPage.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(server.BytesSent(), kPage.size());
    // The byte count rises before the server shuts down its sending side, so this gives the end of
    // the stream time to arrive as well.
    std::this_thread::sleep_for(50ms);
    socket.Close();
    // Runs the loop so that anything still queued for the owner would be recorded. The list below
    // ends at SOCKST_CONNECTED: closing the socket oneself posts no SOCKST_CLOSED either.
    RunFor(200ms);
    EXPECT_EQ(owner.Statuses(), (std::vector<int>{SOCKST_CONNECTING_QUERY, SOCKST_CONNECTED}));
    EXPECT_TRUE(owner.Chunks().empty());
}

TEST_F(SocketTest, AHostThatCannotBeFoundFailsAtOnce)
{
    CPollSocket socket(&owner);
    // Names under .invalid are reserved and never resolve. A resolver that reaches no name server
    // may report a temporary failure instead of an unknown host, so both errors are accepted.
    EXPECT_FALSE(socket.ConnectToQueryHost("no-such-host.invalid", 80));
    const int error = platform::GetLastSocketError();
    EXPECT_TRUE(error == platform::WSAHOST_NOT_FOUND || error == platform::WSATRY_AGAIN) << error;
    EXPECT_EQ(socket.State(), CONN_OFFLINE);
    // The call has already returned false, but its two statuses are posted events and reach the
    // owner only when the loop runs.
    RunFor(20ms);
    EXPECT_EQ(owner.Statuses(), (std::vector<int>{SOCKST_CONNECTING_QUERY, SOCKST_CONNECT_FAILED}));
    EXPECT_EQ(states.Changes(),
              (std::vector<std::string>{"Off-Line", "Connecting to query host", "Off-Line"}));

    CPollSocket noHost(&owner);
    EXPECT_FALSE(noHost.ConnectToFileHost("", 80));
}

TEST_F(SocketTest, ARefusedConnectionReportsItsFailure)
{
    CPollSocket socket(&owner);
    // Starting the connection succeeds even though nobody listens on the port. The refusal comes
    // later as an event, so it shows in the statuses and not in the return value.
    ASSERT_TRUE(socket.ConnectToQueryHost("127.0.0.1", RefusedPort()));
    ASSERT_TRUE(RunUntil([&] { return Closed(); }));
    EXPECT_EQ(owner.Statuses(), (std::vector<int>{SOCKST_CONNECTING_QUERY, SOCKST_CONNECT_FAILED}));
    EXPECT_EQ(platform::GetLastSocketError(), platform::WSAECONNREFUSED);
    EXPECT_EQ(socket.State(), CONN_OFFLINE);
    EXPECT_NE(Log().find("A connection attempt failed on socket"), std::string::npos);
}

// One row per fault: the exact statuses in order, the number of bytes the owner must get, and a
// text to find in the log.
struct FaultCase
{
    const char* what;
    ServerFault fault;
    std::vector<int> statuses;
    std::size_t textSize;
    const char* logged;
};

// SOCKST_RECEIVING_QUERY is expected only where at least one byte arrives. The huge answer is cut
// at exactly kMaxReceivedBytes, 4 * 1024 * 1024 = 4194304, and then ends like an error. The log is
// not emptied between rows, so a row's log text proves something only if no earlier row writes it.
TEST_F(SocketTest, EveryFaultOfAHostEndsInItsNotifications)
{
    const std::string answer(300, 'a');
    const FaultCase cases[] = {
        {"reset after the request",
         ServerFault::ResetAfterRequest,
         {SOCKST_CONNECTING_QUERY, SOCKST_CONNECTED, SOCKST_CLOSED_ERROR, SOCKST_CLOSED},
         0,
         "was reset by the remote side."},
        {"closed without a byte",
         ServerFault::CloseWithoutAByte,
         {SOCKST_CONNECTING_QUERY, SOCKST_CONNECTED, SOCKST_CLOSED},
         0,
         ""},
        {"trickled",
         ServerFault::Trickle,
         {SOCKST_CONNECTING_QUERY, SOCKST_CONNECTED, SOCKST_RECEIVING_QUERY, SOCKST_CLOSED},
         answer.size(),
         ""},
        {"ten megabytes",
         ServerFault::Huge,
         {SOCKST_CONNECTING_QUERY, SOCKST_CONNECTED, SOCKST_RECEIVING_QUERY, SOCKST_CLOSED_ERROR,
          SOCKST_CLOSED},
         CTextSocket::kMaxReceivedBytes,
         "passed 4194304 bytes; the connection is closed"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, Closed() would find the SOCKST_CLOSED of the previous row and the wait
        // would end at once.
        owner.messages.clear();
        TestServer server({.kind = ServerKind::SearchHost, .answer = answer, .fault = c.fault});
        auto socket = SendingSocket("GET /x\n");
        ASSERT_TRUE(socket->ConnectToQueryHost("127.0.0.1", server.Port()));
        ASSERT_TRUE(RunUntil([&] { return Closed(); }));
        // Leaves time for a surplus notification after SOCKST_CLOSED, which would make the
        // comparison below fail.
        RunFor(20ms);
        EXPECT_EQ(owner.Statuses(), c.statuses);
        EXPECT_EQ(owner.Text().size(), c.textSize);
        if (c.fault == ServerFault::Trickle) {
            EXPECT_EQ(owner.Text(), answer);
            // The 300 bytes come in small pieces with pauses between them, so many chunks show
            // that text is handed on as it arrives and not collected until the close.
            EXPECT_GT(owner.Chunks().size(), 10u);
        }
        EXPECT_NE(Log().find(c.logged), std::string::npos);
        EXPECT_EQ(socket->State(), CONN_OFFLINE);
    }
}

TEST_F(SocketTest, AStalledHostKeepsTheTransferOpenWhileTheEventLoopRuns)
{
    TestServer server({.kind = ServerKind::SearchHost, .answer = {}, .fault = ServerFault::Stall});
    auto socket = SendingSocket("GET /x\n");
    ASSERT_TRUE(socket->ConnectToQueryHost("127.0.0.1", server.Port()));
    // Waits on the server's side, because a stalled host causes no message that would tell the
    // test its request has arrived.
    ASSERT_TRUE(RunUntil([&] { return server.Requests().size() == 1; }));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
    timer.start(10);
    RunFor(300ms);
    // A 10 ms timer could tick about 30 times in 300 ms. Asking for more than 5 leaves room for a
    // slow machine and still fails if the socket blocks the loop.
    EXPECT_GT(ticks, 5);
    EXPECT_EQ(socket->State(), CONN_AWAITING_QUERY);
    socket->Close();
    RunFor(20ms);
    EXPECT_EQ(owner.Statuses(), (std::vector<int>{SOCKST_CONNECTING_QUERY, SOCKST_CONNECTED}));
}

TEST_F(SocketTest, SendingToAHostThatNeverReadsNeitherBlocksNorHoldsTheClose)
{
    TestServer server({.kind = ServerKind::SearchHost, .answer = {}, .fault = ServerFault::NeverRead});
    CPollSocket socket(&owner);
    ASSERT_TRUE(socket.ConnectToQueryHost("127.0.0.1", server.Port()));
    ASSERT_TRUE(RunUntil([&] { return owner.Has(SOCKST_CONNECTED); }));
    const std::string big(32u * 1024 * 1024, 'q');
    // True means the request was accepted, not delivered: the server's receive buffer is tiny and
    // never emptied, so most of the 32 MiB stays queued.
    EXPECT_TRUE(socket.SendRequest(big));
    EXPECT_TRUE(socket.Events() & FD_WRITE) << "all of it cannot have gone";
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
    timer.start(10);
    RunFor(200ms);
    EXPECT_GT(ticks, 5);
    EXPECT_TRUE(socket.Events() & FD_WRITE);
    // Must return although data is still waiting to be sent; the close does not wait for the host
    // to take it.
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
}

} // namespace
} // namespace fw::test
