#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace {

struct PendingCall {
    MainQueue::Call call;
    // Weak, so a destroyed context cancels the call; made on the calling thread, which alone
    // knows the context is alive at that moment.
    QPointer<QObject> context;
    bool hasContext = false;
};

/// The main-thread object that runs queued calls.
///
/// Every call waits in one FIFO behind a std::mutex, whatever thread made it: the hand-over of a
/// call (its captures, its context guard) between threads is then one the thread checker sees.
/// Qt's own event queue is guarded by locks the checker cannot see, so it carries only wake-ups
/// that hold nothing, made on the main thread so that each is made and freed there. One wake-up
/// runs one call, the one at the front: a call keeps its place among the main loop's other events
/// as when each call was an event of its own, and a call that runs a nested event loop lets that
/// loop run the calls behind it.
class Dispatcher final : public QObject {
public:
    static Dispatcher& instance()
    {
        // Never freed: a call may be queued while the process ends.
        static Dispatcher* const dispatcher = new Dispatcher;
        return *dispatcher;
    }

    void enqueue(PendingCall pending)
    {
        if (MainQueue::isMainThread()) {
            {
                const std::lock_guard lock(m_mutex);
                m_calls.push_back(std::move(pending));
            }
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            return;
        }
        std::unique_ptr<QEvent> wakeUp;
        {
            const std::lock_guard lock(m_mutex);
            m_calls.push_back(std::move(pending));
            if (m_spareWakeUp)
                wakeUp = std::move(m_spareWakeUp);
            else
                ++m_owedWakeUps;
        }
        if (wakeUp)
            QCoreApplication::postEvent(this, wakeUp.release());
    }

protected:
    void customEvent(QEvent*) override
    {
        PendingCall pending;
        std::size_t owed = 0;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_spareWakeUp)
                m_spareWakeUp = std::make_unique<QEvent>(QEvent::User);
            // Calls that came while the spare was out get their wake-ups now, made here. While any
            // is owed, the spare taken before it is still on its way here, so none is forgotten.
            owed = std::exchange(m_owedWakeUps, 0);
            if (m_calls.empty())
                return;
            pending = std::move(m_calls.front());
            m_calls.pop_front();
        }
        for (std::size_t i = 0; i < owed; ++i)
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        if (pending.hasContext && !pending.context)
            return;
        pending.call();
    }

private:
    Dispatcher()
        : m_spareWakeUp(std::make_unique<QEvent>(QEvent::User))
    {
        // The first call may come from another thread, where this object is made.
        if (QThread* mainThread = QCoreApplication::instance()->thread(); thread() != mainThread)
            moveToThread(mainThread);
    }

    std::mutex m_mutex;
    // One wake-up is posted (or owed) for each call waiting here.
    std::deque<PendingCall> m_calls;
    // The event another thread posts as its wake-up. Absent while one such is on its way.
    std::unique_ptr<QEvent> m_spareWakeUp;
    // Wake-ups other threads could not post, the spare being out.
    std::size_t m_owedWakeUps = 0;
};

void enqueue(MainQueue::Call call, QObject* context)
{
    Dispatcher::instance().enqueue(PendingCall { std::move(call), QPointer<QObject>(context), context != nullptr });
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
