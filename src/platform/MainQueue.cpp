#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

bool MainQueue::isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void MainQueue::performWaiting(const Call& call)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || isMainThread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(application, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void MainQueue::performLater(Call call, QObject* context)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        call();
        return;
    }
    // Queued invocations on one receiver are posted as events in call order, which gives FIFO.
    // The context is held weakly so a destroyed context cancels the call.
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        application,
        [call = std::move(call), guard, hasContext] {
            if (hasContext && !guard)
                return;
            call();
        },
        Qt::QueuedConnection);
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
