#pragma once

#include "internet_client.h"

#include <chrono>
#include <cstdint>
#include <curl/curl.h>
#include <functional>
#include <string>
#include <string_view>

namespace fw::platform {

// One libcurl transfer driven on the calling thread, a little at a time, so that a caller can
// read a body as it arrives. It owns its easy and multi handles. Its own stall clock runs only
// while it is being driven, so a caller that pauses between reads (a message box in between)
// never has its transfer abandoned for that pause.
class CurlTransfer
{
public:
    // Bytes of the body, or of a header line (FTP server replies count as header lines).
    using Sink = std::function<void(std::string_view bytes)>;

    explicit CurlTransfer(const InternetOptions& options);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Null when libcurl could not make a handle. Callers set the request's own options on it.
    CURL* Handle() const { return m_easy; }
    void SetBodySink(Sink sink) { m_body = std::move(sink); }
    void SetHeaderSink(Sink sink) { m_header = std::move(sink); }

    // Starts the transfer set up on the handle; false when libcurl refused it.
    bool Start();
    // Drives the transfer until `ready` holds (checked after every step) or the transfer ends.
    void RunUntil(const std::function<bool()>& ready);
    // Drives the transfer to its end.
    void RunToEnd();
    // Ends the transfer from within a sink: it finishes as failed at the next step.
    void Cancel() { m_cancelRequested = true; }

    bool Done() const { return m_done; }
    // The transfer's result once Done(); CURLE_OPERATION_TIMEDOUT after a stall.
    CURLcode Result() const { return m_result; }
    bool Stalled() const { return m_stalled; }
    // True when the options' deadline ended the transfer.
    bool DeadlinePassed() const { return m_deadlinePassed; }
    // True when Cancel or the options' cancel flag ended the transfer.
    bool Cancelled() const { return m_cancelled; }
    // The bytes of the stall period that was found short of the options' floor.
    std::uint64_t StallPeriodBytes() const { return m_periodBytes; }
    // True once a connection to the server was made.
    bool Connected() const;
    // True once the connection was ready for the request (after a TLS handshake, for HTTPS).
    bool Ready() const { return m_connectedSeen; }
    // libcurl's own words for the failure, with the detail it gave.
    std::string ErrorText() const;

private:
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static int OnConnected(void* self, char* serverIp, char* localIp, int serverPort, int localPort);
    void Step();
    void Finish(CURLcode result);

    InternetOptions m_options;
    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    bool m_started = false;
    bool m_done = false;
    bool m_stalled = false;
    bool m_deadlinePassed = false;
    std::chrono::steady_clock::time_point m_startedAt;
    bool m_cancelRequested = false;
    bool m_cancelled = false;
    CURLcode m_result = CURLE_OK;
    Sink m_body;
    Sink m_header;
    bool m_progress = false;
    bool m_wasConnected = false;
    bool m_connectedSeen = false;
    bool m_clockFromConnection = false;
    std::chrono::steady_clock::time_point m_lastProgress;
    bool m_periodRunning = false;
    std::chrono::steady_clock::time_point m_periodStart;
    std::uint64_t m_periodBytes = 0;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

} // namespace fw::platform
