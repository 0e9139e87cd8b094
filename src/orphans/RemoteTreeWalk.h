#pragma once

#include "orphans/OrphanBlacklist.h"
#include "orphans/RemoteDirectoryListing.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

/// Lists a site's folders on its server, folder by folder, for the orphan check. Listings run on
/// worker threads; their outcomes arrive on the thread that owns the walk, one signal each, and
/// the walk ends there. The first folder always runs; after it at most `listingsAtOnce` run at
/// once, so 0 lists the top folder only.
class RemoteTreeWalk final : public QObject {
    Q_OBJECT
public:
    enum class State {
        /// Nothing started yet.
        Idle = 0,
        /// Listings run or wait for a free slot.
        Running = 1,
        /// Paused by the person: running listings finish and report, queued ones wait.
        Paused = 2,
        /// Every queued folder has reported.
        Finished = 3,
    };
    Q_ENUM(State)

    struct Options {
        /// Server, credentials and the top folder of the check (`directory`).
        FtpEndpoint root;
        /// Extensions (without the dot, case counts) of the files a listing keeps.
        QSet<QString> extensions;
        /// Folders whose name a term equals are not listed.
        OrphanBlacklist blacklist;
        int listingsAtOnce = 1;
    };

    explicit RemoteTreeWalk(QObject* parent = nullptr);
    /// Abandons running listings and waits for their threads, which end within about a second.
    ~RemoteTreeWalk() override;

    /// The exchange each listing uses (tests give a scripted one).
    void setExchange(RemoteDirectoryListing::Exchange exchange);

    /// Starts a walk from `options.root`; a walk still running is abandoned, and nothing of it
    /// reports any more.
    void start(const Options& options);
    /// Only a running walk pauses.
    void pause();
    /// Only a paused walk continues; with nothing running and nothing queued it finishes.
    void resume();

    State state() const { return m_state; }
    bool isRunning() const { return m_state == State::Running; }
    bool isPaused() const { return m_state == State::Paused; }
    /// Folders whose listing has started.
    int startedCount() const { return int(m_position); }
    int runningCount() const { return m_running; }

Q_SIGNALS:
    /// A folder's kept files and subfolders; `relativePath` is "" for the top folder and the
    /// folder names below it joined by "/" otherwise.
    void folderListed(const QString& relativePath, const RemoteListingEntries& entries);
    void folderFailed(const QString& relativePath, int exitStatus, const QString& text);
    /// "browsing remote server: <folder>" and the number of listings started.
    void progress(const QString& text, int started);
    void stateChanged(RemoteTreeWalk::State state);
    void finished();

private:
    void setState(State state);
    void startQueued();
    void startListing(qsizetype index);
    void listingDone(quint64 generation, const std::shared_ptr<RemoteDirectoryListing>& listing);
    void finishIfDone();

    Options m_options;
    RemoteDirectoryListing::Exchange m_exchange;
    QList<std::shared_ptr<RemoteDirectoryListing>> m_queue;
    qsizetype m_position = 0;
    int m_running = 0;
    State m_state = State::Idle;
    // Each start makes a new generation: outcomes of an abandoned walk carry an old one and are
    // dropped, and its listings see their own flag set.
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_abandon;
    QThreadPool m_pool;
};
