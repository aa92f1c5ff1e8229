#pragma once

#include "platform/internet_client.h"
#include "update/logic/config_file.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace fw {

// What one fetch of the configuration file came to.
struct ConfigFetchResult
{
    enum class Outcome
    {
        Read,         // the answer was read (to its end, or until it broke off: see `brokeOff`)
        NoSession,    // no internet client could be had
        SessionError, // the client refused its settings
        CannotSend,   // the server could not be reached
        NoResponse,   // no answer came
        TooLarge,     // past a limit of size, line length or time: nothing of it counts
        Cancelled,    // the fetch was called off
    };
    Outcome outcome = Outcome::Cancelled;
    // The transfer broke off after the answer began; the entries read before stay.
    bool brokeOff = false;
    // For TooLarge: which limit ("more than 262144 bytes").
    std::string tooLargeReason;
    ConfigReader reader;
};

// Fetches the configuration file and reads it by ConfigReader's rules, on the calling thread:
// every limit holds however the server answers (a file past kMaxConfigBytes or a line past
// kMaxConfigLineBytes is not read further, and the options' deadline bounds the whole). Setting
// `options.cancelled`'s flag ends it within a tenth of a second with Cancelled.
ConfigFetchResult FetchConfigFile(const platform::HttpRequest& request,
                                  const platform::InternetOptions& options);

// FetchConfigFile on a thread of its own, so that the window waiting for it stays painted and
// answers. `done` is called once, on that thread, with the result (Cancelled after Cancel()).
// The destructor cancels the fetch and waits for the thread: on return nothing of it runs.
class CConfigFetch
{
public:
    using Done = std::function<void(ConfigFetchResult result)>;

    CConfigFetch() = default;
    ~CConfigFetch();
    CConfigFetch(const CConfigFetch&) = delete;
    CConfigFetch& operator=(const CConfigFetch&) = delete;

    // Starts the fetch; `options.cancelled` is replaced by this object's own flag. Once only.
    void Start(platform::HttpRequest request, platform::InternetOptions options, Done done);
    // Calls the fetch off; it ends within a tenth of a second. Any thread.
    void Cancel() { *m_cancel = true; }

private:
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    std::thread m_thread;
};

} // namespace fw
