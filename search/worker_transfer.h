#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;

namespace fw {

// A transfer that runs on a thread of its own, so that the window stays painted and answers
// while a host takes its time. What the work hands back runs on the receiver's thread (the GUI
// thread) as a queued call, and only while the transfer object still exists: once it is gone,
// nothing it handed back runs any more. Destroying it cancels the work (the internet client's
// calls give up within a tenth of a second) and waits for the thread.
class CWorkerTransfer
{
public:
    // Hands a call to the receiver's thread.
    using Deliver = std::function<void(std::function<void()> call)>;
    using Cancelled = std::shared_ptr<const std::atomic<bool>>;
    using Work = std::function<void(const Deliver& deliver, const Cancelled& cancelled)>;

    CWorkerTransfer(QObject* receiver, Work work);
    ~CWorkerTransfer();
    CWorkerTransfer(const CWorkerTransfer&) = delete;
    CWorkerTransfer& operator=(const CWorkerTransfer&) = delete;

    // Asks the work to stop; what it hands back from then on is dropped.
    void Cancel();
    // Unique while the process lives, like a socket's.
    unsigned long long Identity() const { return m_identity; }

private:
    QObject* m_receiver;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    // Read and cleared on the receiver's thread only.
    std::shared_ptr<bool> m_alive;
    unsigned long long m_identity;
    std::thread m_thread;
};

} // namespace fw
