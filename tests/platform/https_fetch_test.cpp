// GETs over HTTPS against loopback hosts behind a TLS front, with a certificate authority made for
// the test: what is checked, what comes back, and how a transfer that stops coming is given up.
#include "platform/https_fetch.h"
#include "platform/loopback_http_server.h"
#include "platform/test_environment.h"
#include "platform/tls_test_support.h"

#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace fw::platform {
namespace {

using test::LoopbackHttpServer;
using test::TlsFront;
using Connection = LoopbackHttpServer::Connection;
using testing::HasSubstr;

class HttpsFetchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* proxy : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            env.Set(proxy, std::nullopt);
        env.Set(kExtraCaFileVariable, certificates.CaFile().string());
    }

    HttpsAnswer Get(unsigned short port, const std::string& path = "/songs/wild-world.crd",
                    int stallSeconds = 5, std::uint64_t maxBytes = 4 * 1024 * 1024)
    {
        HttpsGet request;
        request.host = "127.0.0.1";
        request.port = port;
        request.path = path;
        request.headers = {"From: songs@fretwise.example.org"};
        request.options.agent = "FRW";
        request.options.connectTimeoutSeconds = 5;
        request.options.stallTimeoutSeconds = stallSeconds;
        request.options.stallFloorBytes = 1024;
        request.maxBodyBytes = maxBytes;
        return FetchOverHttps(request, HttpsSteps{[this] { ++connected; }, [this] { ++receiving; }});
    }

    test::TestEnvironment env;
    test::TestCertificates certificates{env.Root() / "tls"};
    int connected = 0;
    int receiving = 0;
};

TEST_F(HttpsFetchTest, ABodyComesAsSentOrDecodedWithItsHead)
{
    const std::string song = "Wild World\r\n\r\nAm D G\r\n";
    const std::vector<LoopbackHttpServer::Script> ways = {
        [&](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(song)); },
        [&](Connection& c, const std::string&) {
            c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWild\r\n12\r\n" +
                   song.substr(4) + "\r\n0\r\n\r\n");
        },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        LoopbackHttpServer server(ways[i]);
        TlsFront front(certificates, "loopback", server.Port());
        connected = receiving = 0;
        const HttpsAnswer answer = Get(front.Port());
        EXPECT_TRUE(answer.answered && answer.complete) << i << " " << answer.errorText;
        EXPECT_EQ(answer.body, song) << i;
        EXPECT_THAT(answer.head, testing::StartsWith("HTTP/1.1 200 OK\r\n")) << i;
        EXPECT_EQ(connected, 1) << i;
        EXPECT_EQ(receiving, 1) << i;
        ASSERT_EQ(server.Requests().size(), 1u);
        const std::string request = server.Requests()[0];
        EXPECT_THAT(request, testing::StartsWith("GET /songs/wild-world.crd HTTP/1.1\r\n"));
        EXPECT_THAT(request, HasSubstr("\r\nFrom: songs@fretwise.example.org\r\n"));
        EXPECT_THAT(request, HasSubstr("\r\nUser-Agent: FRW\r\n"));
        EXPECT_THAT(request, HasSubstr("\r\nHost: 127.0.0.1:" + std::to_string(front.Port()) + "\r\n"));
    }
}

// A certificate the system's store and the extra authority do not vouch for, or one of another
// host, ends the transfer before a byte of the request is sent, and nothing is tried without TLS.
TEST_F(HttpsFetchTest, ACertificateThatIsNotVouchedForEndsItBeforeTheRequest)
{
    LoopbackHttpServer server(
        [](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response("secret")); });
    const std::pair<std::string, std::string> cases[] = {
        {"untrusted", "certificate"},
        {"other-host", "127.0.0.1"},
    };
    for (const auto& [certificate, cause] : cases) {
        TlsFront front(certificates, certificate, server.Port());
        const HttpsAnswer answer = Get(front.Port());
        EXPECT_FALSE(answer.answered) << certificate;
        EXPECT_FALSE(answer.complete) << certificate;
        EXPECT_THAT(answer.errorText, HasSubstr(cause)) << certificate;
        EXPECT_EQ(answer.body, "") << certificate;
    }
    // Without the test's authority, the loopback certificate is a stranger's too.
    env.Set(kExtraCaFileVariable, std::nullopt);
    TlsFront front(certificates, "loopback", server.Port());
    const HttpsAnswer answer = Get(front.Port());
    EXPECT_FALSE(answer.answered);
    EXPECT_THAT(answer.errorText, HasSubstr("certificate"));
    // The front may have opened its side before the client refused the certificate: no byte of a
    // request came through all the same.
    for (const std::string& request : server.Requests())
        EXPECT_EQ(request, "");
}

// A host that stops sending, or sends a byte now and then, is given up after the stall period;
// a body past the limit is cut there.
TEST_F(HttpsFetchTest, AStalledOrTrickledAnswerIsGivenUpAndALongOneCut)
{
    LoopbackHttpServer stalled([](Connection& c, const std::string&) { c.Stall(std::chrono::seconds(20)); });
    TlsFront stalledFront(certificates, "loopback", stalled.Port());
    HttpsAnswer answer = Get(stalledFront.Port(), "/x", 1);
    EXPECT_TRUE(answer.stalled);
    EXPECT_EQ(answer.stallPeriodBytes, 0u);
    EXPECT_FALSE(answer.answered);
    EXPECT_TRUE(answer.connected);

    LoopbackHttpServer trickled([](Connection& c, const std::string&) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n");
        for (int i = 0; i < 100 && c.Send("x"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    TlsFront trickledFront(certificates, "loopback", trickled.Port());
    const auto started = std::chrono::steady_clock::now();
    answer = Get(trickledFront.Port(), "/x", 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_TRUE(answer.stalled);
    EXPECT_TRUE(answer.answered);
    EXPECT_GT(answer.stallPeriodBytes, 0u);
    EXPECT_LT(answer.stallPeriodBytes, 1024u);

    LoopbackHttpServer longer([](Connection& c, const std::string&) {
        c.Send(LoopbackHttpServer::Response(std::string(100, 'y')));
    });
    TlsFront longerFront(certificates, "loopback", longer.Port());
    answer = Get(longerFront.Port(), "/x", 5, 10);
    EXPECT_TRUE(answer.cutAtLimit);
    EXPECT_FALSE(answer.complete);
    EXPECT_EQ(answer.body, std::string(10, 'y'));
}

TEST_F(HttpsFetchTest, AHostThatIsNotThereIsToldApart)
{
    HttpsAnswer answer = Get(test::RefusedPort());
    EXPECT_FALSE(answer.answered || answer.connected);
    EXPECT_FALSE(answer.errorText.empty());

    HttpsGet unresolved;
    unresolved.host = "chords.fretwise.invalid";
    unresolved.path = "/";
    unresolved.options.connectTimeoutSeconds = 5;
    answer = FetchOverHttps(unresolved, {});
    EXPECT_TRUE(answer.unresolved);
}

} // namespace
} // namespace fw::platform
