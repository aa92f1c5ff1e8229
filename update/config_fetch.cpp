/*
 * Fetches the configuration file block by block into a ConfigReader and turns the way the transfer
 * ended into one Outcome. CConfigFetch runs this on its own thread and shares a cancel flag with
 * it, which is looked at after each stage that can wait.
 */
#include "config_fetch.h"

namespace fw {
namespace {

using Outcome = ConfigFetchResult::Outcome;

// Options without a flag can never be cancelled.
bool Cancelled(const platform::InternetOptions& options)
{
    return options.cancelled && options.cancelled->load();
}

} // namespace

ConfigFetchResult FetchConfigFile(const platform::HttpRequest& request,
                                  const platform::InternetOptions& options)
{
    ConfigFetchResult result;
    platform::InternetStatus status = platform::InternetStatus::Ok;
    std::unique_ptr<platform::IInternetClient> client = platform::OpenInternetClient(options, status);
    if (!client) {
        result.outcome =
            status == platform::InternetStatus::SessionError ? Outcome::SessionError : Outcome::NoSession;
        return result;
    }
    std::unique_ptr<platform::IHttpResponse> response = client->OpenHttp(request, status);
    // Tested before the missing response, so that a fetch called off while connecting is not
    // reported as a server failure.
    if (Cancelled(options)) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    if (!response) {
        switch (status) {
        case platform::InternetStatus::NoResponse:
            result.outcome = Outcome::NoResponse;
            break;
        case platform::InternetStatus::NoSession:
            result.outcome = Outcome::NoSession;
            break;
        default:
            result.outcome = Outcome::CannotSend;
            break;
        }
        return result;
    }

    // Blocks of the body as they come, never more than the reader takes: an endless answer is
    // left as soon as it passes a limit.
    char block[4096];
    // Read gives 0 when no more comes, whatever the reason; Status tells the reason afterwards.
    while (const std::size_t count = response->Read(block, sizeof block)) {
        if (!result.reader.Append(std::string_view(block, count)))
            break;
    }
    if (Cancelled(options)) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    // Once the reader has passed a limit, the transfer's status no longer matters.
    if (!result.reader.TooLarge()) {
        switch (response->Status()) {
        case platform::InternetStatus::DeadlinePassed:
            // A file that is still coming at the deadline is as good as an endless one.
            result.outcome = Outcome::TooLarge;
            result.tooLargeReason = "not whole after " + std::to_string(options.deadlineSeconds) + " seconds";
            // A fresh reader discards the entries taken so far, so none of a late file counts.
            result.reader = ConfigReader();
            return result;
        case platform::InternetStatus::ReadError:
            // The lines read stay; an incomplete last line is no line.
            result.brokeOff = true;
            break;
        default:
            result.reader.Finish();
            break;
        }
    }
    if (result.reader.TooLarge()) {
        result.outcome = Outcome::TooLarge;
        result.tooLargeReason = result.reader.TooLargeReason();
        return result;
    }
    result.outcome = Outcome::Read;
    return result;
}

CConfigFetch::~CConfigFetch()
{
    // Cancel comes first so that the join is short. Destroying a std::thread that is still
    // joinable would end the program.
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void CConfigFetch::Start(platform::HttpRequest request, platform::InternetOptions options, Done done)
{
    // A thread stays joinable after its work is done, so a second Start does nothing and its
    // `done` is not called.
    if (m_thread.joinable())
        return;
    // The thread's copy of the options shares ownership of the flag.
    options.cancelled = m_cancel;
    m_thread = std::thread([request = std::move(request), options, done = std::move(done)] {
        done(FetchConfigFile(request, options));
    });
}

} // namespace fw
