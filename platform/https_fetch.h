#pragma once

#include "internet_client.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One GET over HTTPS through libcurl, as the search window makes it on a worker thread: the
// server's certificate and host name are checked against the system's store (and the file that
// FRETWISE_EXTRA_CA_FILE names, for tests), and nothing is ever tried over plain HTTP instead.
namespace fw::platform {

struct HttpsGet
{
    std::string host;
    // 0 is the default port of HTTPS (443).
    unsigned port = 0;
    // From its first "/", sent as it stands; a path that would break the request line is refused.
    std::string path;
    // Header lines ("Name: value") the request carries besides Host and User-Agent.
    std::vector<std::string> headers;
    // Agent, time-outs (the stall rule with its floor) and the cancel flag.
    InternetOptions options;
    // Body bytes taken at most; a longer body is cut there.
    std::uint64_t maxBodyBytes = 0;
};

// The steps of the transfer as they happen, called on the fetching thread.
struct HttpsSteps
{
    // The connection is made and the TLS handshake done; the request goes out now.
    std::function<void()> connected;
    // The first byte of the answer has come.
    std::function<void()> receiving;
};

struct HttpsAnswer
{
    // An answer began (its status line came). Without one, `errorText` tells why: the name, the
    // connection, the certificate or the host name.
    bool answered = false;
    bool connected = false;
    // The header lines of the final answer, as sent, its status line first.
    std::string head;
    // The body, decoded from its transfer coding.
    std::string body;
    // The transfer ended as its framing says it should (libcurl reported no error).
    bool complete = false;
    bool cutAtLimit = false;
    bool stalled = false;
    bool cancelled = false;
    // The host name could not be looked up.
    bool unresolved = false;
    // No connection (with its TLS handshake) within the connect time-out.
    bool connectTimedOut = false;
    // libcurl's words for a failure.
    std::string errorText;
    // Bytes of the stall period that was found short (see InternetOptions::stallFloorBytes).
    std::uint64_t stallPeriodBytes = 0;
};

HttpsAnswer FetchOverHttps(const HttpsGet& request, const HttpsSteps& steps);

} // namespace fw::platform
