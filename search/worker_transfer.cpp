#include "search/worker_transfer.h"

#include <QMetaObject>
#include <QObject>

namespace fw {
namespace {

unsigned long long NextIdentity()
{
    // Above the sockets' identities, which count from 1, so the two never meet.
    static std::atomic<unsigned long long> next{1ull << 40};
    return next++;
}

} // namespace

CWorkerTransfer::CWorkerTransfer(QObject* receiver, Work work)
    : m_receiver(receiver), m_cancelled(std::make_shared<std::atomic<bool>>(false)),
      m_alive(std::make_shared<bool>(true)), m_identity(NextIdentity())
{
    Deliver deliver = [receiver, alive = m_alive, cancelled = m_cancelled](std::function<void()> call) {
        QMetaObject::invokeMethod(
            receiver,
            [alive, cancelled, call = std::move(call)] {
                if (*alive && !*cancelled)
                    call();
            },
            Qt::QueuedConnection);
    };
    m_thread = std::thread([work = std::move(work), deliver = std::move(deliver),
                            cancelled = Cancelled(m_cancelled)] { work(deliver, cancelled); });
}

CWorkerTransfer::~CWorkerTransfer()
{
    *m_alive = false;
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void CWorkerTransfer::Cancel()
{
    *m_cancelled = true;
}

} // namespace fw
