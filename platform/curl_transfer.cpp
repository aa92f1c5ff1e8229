#include "curl_transfer.h"

#include <algorithm>
#include <cstdlib>

namespace fw::platform {

CurlTransfer::CurlTransfer(const InternetOptions& options) : m_options(options)
{
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    if (m_easy == nullptr || m_multi == nullptr) {
        if (m_easy != nullptr)
            curl_easy_cleanup(m_easy);
        if (m_multi != nullptr)
            curl_multi_cleanup(m_multi);
        m_easy = nullptr;
        m_multi = nullptr;
        return;
    }
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_PREREQFUNCTION, &CurlTransfer::OnConnected);
    curl_easy_setopt(m_easy, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(std::max(1, options.connectTimeoutSeconds)));
    // An active-mode FTP server that never connects back counts like a connection never made.
    curl_easy_setopt(m_easy, CURLOPT_ACCEPTTIMEOUT_MS, 1000L * std::max(1, options.connectTimeoutSeconds));
    if (!options.agent.empty())
        curl_easy_setopt(m_easy, CURLOPT_USERAGENT, options.agent.c_str());
    // Trusted besides the system's store (whose folder stays in use).
    if (const char* extra = std::getenv(kExtraCaFileVariable); extra != nullptr && *extra != '\0')
        curl_easy_setopt(m_easy, CURLOPT_CAINFO, extra);
}

CurlTransfer::~CurlTransfer()
{
    // An attached easy handle has to leave the multi handle before either is cleaned up; m_started
    // is still set here when the caller stopped reading early.
    if (m_started)
        curl_multi_remove_handle(m_multi, m_easy);
    if (m_easy != nullptr)
        curl_easy_cleanup(m_easy);
    if (m_multi != nullptr)
        curl_multi_cleanup(m_multi);
}

size_t CurlTransfer::OnBody(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->m_progress = true;
    transfer->m_periodBytes += size * count;
    if (transfer->m_body)
        transfer->m_body(std::string_view(data, size * count));
    // Fewer bytes than given end the transfer.
    return transfer->m_cancelRequested ? 0 : size * count;
}

size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->m_progress = true;
    transfer->m_periodBytes += size * count;
    if (transfer->m_header)
        transfer->m_header(std::string_view(data, size * count));
    return size * count;
}

// Runs once the connection is ready and before the request goes out, also for a reused connection,
// whose connect time can be 0.
int CurlTransfer::OnConnected(void* self, char*, char*, int, int)
{
    static_cast<CurlTransfer*>(self)->m_connectedSeen = true;
    return CURL_PREREQFUNC_OK;
}

bool CurlTransfer::Start()
{
    if (m_easy == nullptr || m_started)
        return false;
    m_errorBuffer[0] = '\0';
    if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK)
        return false;
    m_started = true;
    m_done = false;
    m_stalled = false;
    m_deadlinePassed = false;
    m_cancelRequested = false;
    m_cancelled = false;
    m_result = CURLE_OK;
    m_wasConnected = false;
    m_connectedSeen = false;
    m_clockFromConnection = false;
    m_lastProgress = std::chrono::steady_clock::now();
    m_startedAt = m_lastProgress;
    m_periodRunning = false;
    m_periodBytes = 0;
    return true;
}

void CurlTransfer::Finish(CURLcode result)
{
    m_done = true;
    m_result = result;
    curl_multi_remove_handle(m_multi, m_easy);
    m_started = false;
}

bool CurlTransfer::Connected() const
{
    curl_off_t connectTime = 0;
    if (curl_easy_getinfo(m_easy, CURLINFO_CONNECT_TIME_T, &connectTime) != CURLE_OK)
        return false;
    return connectTime > 0 || m_connectedSeen || m_wasConnected;
}

void CurlTransfer::Step()
{
    if (m_cancelRequested || (m_options.cancelled && *m_options.cancelled)) {
        m_cancelled = true;
        Finish(CURLE_ABORTED_BY_CALLBACK);
        return;
    }
    int running = 0;
    m_progress = false;
    if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
        Finish(CURLE_RECV_ERROR);
        return;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
            m_cancelled = m_cancelRequested;
            Finish(message->data.result);
            return;
        }
    }

    // The stall clock counts the time since the last byte, or since the connection was made.
    // Before that, libcurl's connect time-out is in charge, and the clock only backs it up.
    const auto now = std::chrono::steady_clock::now();
    if (m_progress)
        m_wasConnected = true;
    if (!m_wasConnected && Connected())
        m_wasConnected = true;
    if (m_progress || (m_wasConnected && !m_clockFromConnection)) {
        m_lastProgress = now;
        m_clockFromConnection = m_wasConnected;
    }
    auto stallLimit = std::chrono::seconds(std::max(1, m_options.stallTimeoutSeconds));
    if (!m_wasConnected)
        stallLimit += std::chrono::seconds(std::max(1, m_options.connectTimeoutSeconds));
    if (now - m_lastProgress >= stallLimit) {
        m_stalled = true;
        Finish(CURLE_OPERATION_TIMEDOUT);
        return;
    }
    if (m_options.deadlineSeconds > 0 &&
        now - m_startedAt >= std::chrono::seconds(m_options.deadlineSeconds)) {
        m_deadlinePassed = true;
        Finish(CURLE_OPERATION_TIMEDOUT);
        return;
    }
    // The floor: each whole stall period from the connection on brings enough bytes.
    if (m_options.stallFloorBytes == 0 || !m_wasConnected)
        return;
    if (!m_periodRunning) {
        m_periodRunning = true;
        m_periodStart = now;
        m_periodBytes = 0;
        return;
    }
    if (now - m_periodStart >= std::chrono::seconds(std::max(1, m_options.stallTimeoutSeconds))) {
        if (m_periodBytes < m_options.stallFloorBytes) {
            m_stalled = true;
            Finish(CURLE_OPERATION_TIMEDOUT);
            return;
        }
        m_periodStart = now;
        m_periodBytes = 0;
    }
}

void CurlTransfer::RunUntil(const std::function<bool()>& ready)
{
    // One step runs before ready is first asked, even if it would hold already, and ready is not
    // asked once the transfer has ended.
    while (m_started && !m_done) {
        Step();
        if (m_done || ready())
            return;
        // Wake at least every 100 ms so the stall clock is looked at.
        curl_multi_poll(m_multi, nullptr, 0, 100, nullptr);
    }
}

void CurlTransfer::RunToEnd()
{
    RunUntil([] { return false; });
}

std::string CurlTransfer::ErrorText() const
{
    if (m_cancelled)
        return "The transfer was stopped";
    if (m_stalled && m_periodRunning && m_periodBytes > 0)
        return "Timeout was reached: only " + std::to_string(m_periodBytes) + " bytes received in " +
               std::to_string(m_options.stallTimeoutSeconds) + " seconds";
    if (m_stalled)
        return "Timeout was reached: no data received for " + std::to_string(m_options.stallTimeoutSeconds) +
               " seconds";
    if (m_deadlinePassed)
        return "Timeout was reached: not done within " + std::to_string(m_options.deadlineSeconds) +
               " seconds";
    const std::string detail = m_errorBuffer;
    const std::string words = curl_easy_strerror(m_result);
    if (detail.empty() || detail == words)
        return words;
    return detail;
}

} // namespace fw::platform
