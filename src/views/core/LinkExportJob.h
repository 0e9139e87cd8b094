#pragma once

#include "platform/Result.h"
#include "views/core/LinkExportRules.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

class LinkExportSnapshot;

/// One export of a link view's snapshot, written on a thread of its own. Its progress and its end
/// arrive as signals on the thread that started it; it touches no widget and no record.
class LinkExportJob final : public QObject {
    Q_OBJECT
public:
    explicit LinkExportJob(QObject* parent = nullptr);
    /// Cancels a running export and waits for its thread: nothing is written then.
    ~LinkExportJob() override;

    /// Starts writing; false (nothing started) while an export is still running.
    bool start(std::shared_ptr<const LinkExportSnapshot> snapshot, LinkExportRules::Format format, const QString& path);
    /// Asks the running export to stop; it ends with a Cancelled error and writes nothing.
    void cancel();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    /// Whole percentages of the rows written.
    void progressed(int percent);
    /// The export is over: written, failed or cancelled.
    void finished(const Result<void>& result);

private:
    void join();

    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    bool m_running = false;
};
