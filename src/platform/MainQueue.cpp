#include "platform/MainQueue.h"

#include "platform/MainWakeUp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct PendingCall {
    MainQueue::Call call;
    // Weak, so a destroyed context cancels the call; made on the calling thread, which alone
    // knows the context is alive at that moment.
    QPointer<QObject> context;
    bool hasContext = false;
    // Queued with `performLaterJoined`; `joined` are the calls that came after it that way.
    bool joinable = false;
    std::vector<MainQueue::Call> joined;
};

/// The main-thread object that runs queued calls.
///
/// Every call waits in one FIFO behind a std::mutex, whatever thread made it: the hand-over of a
/// call (its captures, its context guard) between threads is then one the thread checker sees.
/// Qt's posted-event list is guarded by a lock the checker cannot see, so no other thread ever
/// posts to it: another thread gives a `MainWakeUp`, and the main thread then posts the events
/// those calls are owed. Each event carries nothing and runs one call, the one at the front: a
/// call made on the main thread keeps its place among the main loop's other events as when each
/// call was an event of its own, and a call that runs a nested event loop lets that loop run the
/// calls behind it.
class Dispatcher final : public QObject {
public:
    static Dispatcher& instance()
    {
        // Never freed: a call may be queued while the process ends. Made on the main thread when
        // the application object is (see the startup function below).
        static Dispatcher* const dispatcher = new Dispatcher;
        return *dispatcher;
    }

    void enqueue(PendingCall pending)
    {
        if (MainQueue::isMainThread()) {
            {
                const std::lock_guard lock(m_mutex);
                if (pending.joinable && !m_calls.empty()) {
                    PendingCall& newest = m_calls.back();
                    if (newest.joinable && newest.hasContext == pending.hasContext
                        && newest.context == pending.context) {
                        newest.joined.push_back(std::move(pending.call));
                        return;
                    }
                }
                m_calls.push_back(std::move(pending));
            }
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            return;
        }
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            m_calls.push_back(std::move(pending));
            ++m_owedEvents;
            wake = !std::exchange(m_wakeUpGiven, true);
        }
        if (wake)
            m_wakeUp.wake();
    }

protected:
    void customEvent(QEvent*) override
    {
        PendingCall pending;
        {
            const std::lock_guard lock(m_mutex);
            if (m_calls.empty())
                return;
            pending = std::move(m_calls.front());
            m_calls.pop_front();
        }
        if (pending.hasContext && !pending.context)
            return;
        pending.call();
        // A call may destroy the context of those joined behind it.
        for (MainQueue::Call& call : pending.joined) {
            if (pending.hasContext && !pending.context)
                return;
            call();
        }
    }

private:
    Dispatcher()
        : m_wakeUp([this] { postOwedEvents(); })
    {
    }

    void postOwedEvents()
    {
        std::size_t owed = 0;
        {
            const std::lock_guard lock(m_mutex);
            owed = std::exchange(m_owedEvents, 0);
            m_wakeUpGiven = false;
        }
        for (std::size_t i = 0; i < owed; ++i)
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

    std::mutex m_mutex;
    // One event is posted, or owed, for each call waiting here.
    std::deque<PendingCall> m_calls;
    // Calls other threads queued since the main thread last took their wake-up.
    std::size_t m_owedEvents = 0;
    bool m_wakeUpGiven = false;
    MainWakeUp m_wakeUp;
};

// The dispatcher's wake-up must be made on the main thread, before any other thread queues a call.
void makeDispatcher() { Dispatcher::instance(); }
Q_COREAPP_STARTUP_FUNCTION(makeDispatcher)

void enqueue(MainQueue::Call call, QObject* context, bool joinable = false)
{
    Dispatcher::instance().enqueue(
        PendingCall { std::move(call), QPointer<QObject>(context), context != nullptr, joinable, {} });
}

}

bool MainQueue::isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void MainQueue::performWaiting(const Call& call)
{
    if (!QCoreApplication::instance() || isMainThread()) {
        call();
        return;
    }
    // The caller waits on a std::mutex of its own, so whatever the call wrote is seen to happen
    // before the caller goes on.
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    enqueue(
        [&] {
            call();
            const std::lock_guard lock(mutex);
            done = true;
            ran.notify_one();
        },
        nullptr);
    std::unique_lock lock(mutex);
    ran.wait(lock, [&] { return done; });
}

void MainQueue::performLater(Call call, QObject* context)
{
    if (!QCoreApplication::instance()) {
        call();
        return;
    }
    enqueue(std::move(call), context);
}

void MainQueue::performLaterJoined(Call call, QObject* context)
{
    if (!QCoreApplication::instance()) {
        call();
        return;
    }
    enqueue(std::move(call), context, isMainThread());
}

void MainQueue::performAfterDelay(double seconds, Call call, QObject* context)
{
    if (!(seconds > 0)) {
        performLater(std::move(call), context);
        return;
    }
    const auto milliseconds = std::chrono::milliseconds(qint64(seconds * 1000.0 + 0.5));
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    Call guarded = [call = std::move(call), guard, hasContext] {
        if (hasContext && !guard)
            return;
        call();
    };
    // The application object is the timer's receiver whatever thread the context lives on, so the
    // call always runs on the main thread. A timer must be started on its own thread: from another
    // thread the start itself goes through the main queue.
    if (isMainThread()) {
        QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(guarded));
        return;
    }
    performLater([milliseconds, guarded = std::move(guarded)]() mutable {
        QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(guarded));
    });
}

void MainQueue::perform(Call call, Wait wait, QObject* context)
{
    if (wait == Wait::Yes) {
        performWaiting(call);
        return;
    }
    performLater(std::move(call), context);
}
