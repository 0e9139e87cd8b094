/*
 * Runs one export at a time on a worker thread. The worker shares only the snapshot and an atomic
 * cancel flag, and posts progress and the result back as queued calls, so m_running is touched
 * only on the object's own thread.
 */
#include "views/core/LinkExportJob.h"

#include "views/core/LinkExportSnapshot.h"
#include "views/core/LinkExportWriter.h"

LinkExportJob::LinkExportJob(QObject* parent)
    : QObject(parent)
{
}

LinkExportJob::~LinkExportJob()
{
    cancel();
    join();
}

void LinkExportJob::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool LinkExportJob::start(
    std::shared_ptr<const LinkExportSnapshot> snapshot, LinkExportRules::Format format, const QString& path)
{
    if (m_running || !snapshot)
        return false;
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // terminates the program.
    join();
    m_running = true;
    // A fresh flag per run keeps an earlier cancel from stopping this one.
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    // The thread reaches this object only through queued calls; the object waits for the thread
    // before it goes, and Qt drops calls still queued for it then.
    m_thread = std::thread([snapshot = std::move(snapshot), format, path, cancelled = m_cancelled, self = this] {
        int lastPercent = -1;
        const auto progress = [&](int percent) {
            // Repeated values are dropped: 41, 41, 42 posts two calls.
            if (percent == lastPercent)
                return;
            lastPercent = percent;
            QMetaObject::invokeMethod(
                self, [self, percent] { Q_EMIT self->progressed(percent); }, Qt::QueuedConnection);
        };
        const Result<void> result = LinkExportWriter::write(*snapshot, format, path, progress, *cancelled);
        QMetaObject::invokeMethod(
            self,
            [self, result] {
                // Cleared before the signal, so a directly connected slot can start the next
                // export.
                self->m_running = false;
                Q_EMIT self->finished(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void LinkExportJob::cancel()
{
    if (m_cancelled)
        m_cancelled->store(true);
}

#include "moc_LinkExportJob.cpp"
