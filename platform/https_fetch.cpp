#include "https_fetch.h"

#include "curl_transfer.h"

#include <algorithm>
#include <memory>

namespace fw::platform {
namespace {

bool StartLibrary()
{
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return started;
}

bool HasControlOrBlank(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

std::string UrlOf(const HttpsGet& request)
{
    const std::string host = request.host.find(':') != std::string::npos && request.host.front() != '['
                                 ? "[" + request.host + "]"
                                 : request.host;
    return "https://" + host + ":" + std::to_string(request.port == 0 ? 443 : request.port) +
           (request.path.starts_with("/") ? request.path : "/" + request.path);
}

} // namespace

HttpsAnswer FetchOverHttps(const HttpsGet& request, const HttpsSteps& steps)
{
    HttpsAnswer answer;
    if (!StartLibrary()) {
        answer.errorText = "the internet client could not be started";
        return answer;
    }
    if (request.host.empty() || HasControlOrBlank(request.host) || HasControlOrBlank(request.path)) {
        answer.errorText = "no valid address";
        return answer;
    }
    CurlTransfer transfer(request.options);
    CURL* easy = transfer.Handle();
    if (easy == nullptr) {
        answer.errorText = "out of memory";
        return answer;
    }
    const std::string url = UrlOf(request);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // libcurl's defaults, written out: the certificate and the host name it names both count.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
    for (const std::string& line : request.headers) {
        if (!line.empty() && line.find_first_of("\r\n") == std::string::npos)
            headers.reset(curl_slist_append(headers.release(), line.c_str()));
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());

    bool told = false;
    transfer.SetHeaderSink([&](std::string_view line) {
        if (!answer.connected) {
            answer.connected = true;
            if (steps.connected)
                steps.connected();
        }
        if (!told) {
            told = true;
            if (steps.receiving)
                steps.receiving();
        }
        // Every answer (an interim "100 Continue" too) starts again with its status line.
        if (line.starts_with("HTTP/"))
            answer.head.clear();
        answer.answered = true;
        answer.head.append(line);
    });
    transfer.SetBodySink([&](std::string_view bytes) {
        const std::uint64_t room =
            request.maxBodyBytes - std::min<std::uint64_t>(request.maxBodyBytes, answer.body.size());
        if (request.maxBodyBytes != 0 && bytes.size() > room) {
            answer.body.append(bytes.substr(0, static_cast<std::size_t>(room)));
            answer.cutAtLimit = true;
            transfer.Cancel();
            return;
        }
        answer.body.append(bytes);
    });
    if (!transfer.Start()) {
        answer.errorText = "the request could not be started";
        return answer;
    }
    // The connection is told of as soon as it is made, before the first byte of the answer.
    transfer.RunUntil([&] {
        if (!answer.connected && transfer.Ready()) {
            answer.connected = true;
            if (steps.connected)
                steps.connected();
        }
        return false;
    });
    answer.complete = transfer.Result() == CURLE_OK && !answer.cutAtLimit;
    answer.stalled = transfer.Stalled();
    answer.cancelled = transfer.Cancelled() && !answer.cutAtLimit;
    answer.stallPeriodBytes = transfer.StallPeriodBytes();
    answer.unresolved = transfer.Result() == CURLE_COULDNT_RESOLVE_HOST;
    answer.connectTimedOut = !answer.connected && (transfer.Result() == CURLE_OPERATION_TIMEDOUT);
    if (!answer.complete && !answer.cutAtLimit)
        answer.errorText = transfer.ErrorText();
    return answer;
}

} // namespace fw::platform
