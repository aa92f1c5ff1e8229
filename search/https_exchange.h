#pragma once

#include "search/logic/http_answer.h"
#include "search/logic/transfer_outcome.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace fw {

// A query or a file request over HTTPS, with the search's request lines, time-outs and size
// limit, for a search server or a result link that begins with "https://".
struct HttpsExchangeRequest
{
    // As the link or the server box writes it (with its port), for the messages.
    std::string authority;
    std::string host;
    unsigned port = 0; // 0: 443
    std::string path;
    bool query = true;
    // The sender address of the From line.
    std::string from;
    int connectSeconds = 10;
    int stallSeconds = 30;
};

// How it ended: the answer (for JudgeFileAnswer or JudgeQueryAnswer), or the failure's message;
// nothing at all when it was cancelled.
struct HttpsExchangeResult
{
    std::string error;
    HttpAnswer answer;
    AnswerEnd end;
    bool cancelled = false;
};

// Runs the exchange on the calling thread (a worker's) through libcurl, the certificate and host
// name checked. `state` is told the transfer states as the socket's would go: connected, awaiting
// the answer, receiving it.
HttpsExchangeResult RunHttpsExchange(const HttpsExchangeRequest& request,
                                     const std::shared_ptr<const std::atomic<bool>>& cancelled,
                                     const std::function<void(int state)>& state);

} // namespace fw
