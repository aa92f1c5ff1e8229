/*
 * Carries one search or file request over HTTPS and turns the outcome into what the caller judges.
 * The request fields are copied into a platform GET, whose two callbacks report the transfer
 * states, and the flags that come back are sorted into a cancellation, an error message or a
 * parsed answer.
 */
#include "search/https_exchange.h"

#include "platform/https_fetch.h"
#include "search/logic/connection_state.h"
#include "search/logic/stall_watch.h"

namespace fw {

HttpsExchangeResult RunHttpsExchange(const HttpsExchangeRequest& request,
                                     const std::shared_ptr<const std::atomic<bool>>& cancelled,
                                     const std::function<void(int state)>& state)
{
    platform::HttpsGet get;
    get.host = request.host;
    get.port = request.port;
    get.path = request.path;
    // The lines of the file request (BuildFileRequest), for a query too: HTTPS has no bare
    // "GET path" of its own.
    get.headers = {"From: " + request.from};
    get.options.agent = "FRW";
    get.options.connectTimeoutSeconds = request.connectSeconds;
    get.options.stallTimeoutSeconds = request.stallSeconds;
    get.options.stallFloorBytes = StallWatch::kStallFloorBytes;
    get.options.cancelled = cancelled;
    get.maxBodyBytes = kMaxAnswerBytes;
    // An empty std::function throws when it is called, so the states are told only when the caller
    // gave one.
    auto tell = [&state](int value) {
        if (state)
            state(value);
    };
    const platform::HttpsAnswer got = platform::FetchOverHttps(
        get, platform::HttpsSteps{[&] {
                                      tell(request.query ? CONN_CONNECTED_QUERY : CONN_CONNECTED_FILE);
                                      tell(request.query ? CONN_AWAITING_QUERY : CONN_AWAITING_FILE);
                                  },
                                  [&] { tell(request.query ? CONN_RECEIVING_QUERY : CONN_RECEIVING_FILE); }});

    HttpsExchangeResult result;
    const std::string seconds = std::to_string(request.stallSeconds);
    // The order of the tests matters: a cancelled exchange ends without a message even if other
    // flags are set, and a stall is named before the general cases of a missing answer.
    if (got.cancelled) {
        result.cancelled = true;
    } else if (got.unresolved) {
        result.error = FormatMessage(kUnableToLocate, {request.authority});
    } else if (got.connectTimedOut) {
        result.error = FormatMessage(
            kCouldNotConnect,
            {request.authority, FormatMessage(kConnectTimedOut, {std::to_string(request.connectSeconds)})});
    } else if (got.stalled) {
        result.error =
            StallMessage(request.authority, got.answered ? got.stallPeriodBytes : 0, request.stallSeconds);
    } else if (!got.answered && got.connected) {
        result.error = FormatMessage(kNoValidAnswer, {request.authority, got.errorText});
    } else if (!got.answered) {
        // The certificate, the host name it names, or the connection itself: never tried again
        // without TLS.
        result.error = FormatMessage(kCouldNotConnect, {request.authority, got.errorText});
    } else {
        result.answer = ParseHttpAnswer(got.head);
        result.answer.body = got.body;
        // The parser saw the head alone, so for an answer with a stated length or chunks its
        // framedComplete says nothing of the body and is replaced by the fetch's own verdict.
        const bool framed = result.answer.contentLength.has_value() || result.answer.chunked;
        if (framed)
            result.answer.framedComplete = got.complete;
        result.end.cutAtLimit = got.cutAtLimit;
        // An answer cut at the size limit is not counted as broken off.
        result.end.brokenOff = !got.complete && !got.cutAtLimit;
    }
    return result;
}

} // namespace fw
