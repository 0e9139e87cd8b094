/*
 * Walks a server's folder tree breadth first. The queue only grows during a walk: `m_position`
 * splits it into started and waiting listings, and `m_running` counts the started ones that have
 * not reported. A worker thread just runs its listing and posts the outcome back to the walk's own
 * thread, where the queue and the counters change, so they need no lock. An outcome of the current
 * walk adds the subfolders it found, fills the free slots and checks whether the walk is over.
 */
#include "orphans/RemoteTreeWalk.h"

#include "platform/Log.h"

#include <QMetaObject>

#include <algorithm>

namespace {

QString joinedPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    return folder + u'/' + name;
}

} // namespace

RemoteTreeWalk::RemoteTreeWalk(QObject* parent)
    : QObject(parent)
    , m_exchange([](const FtpEndpoint& endpoint, const std::atomic<bool>* abandon) {
        return FtpTransfer::listDirectory(endpoint, abandon);
    })
    , m_abandon(std::make_shared<std::atomic<bool>>(false))
{
    qRegisterMetaType<RemoteListingEntries>();
}

RemoteTreeWalk::~RemoteTreeWalk()
{
    // Set before the wait: a task still queued in the pool then leaves `run` at its first check,
    // without a transfer.
    m_abandon->store(true);
    m_pool.waitForDone();
}

void RemoteTreeWalk::setExchange(RemoteDirectoryListing::Exchange exchange) { m_exchange = std::move(exchange); }

void RemoteTreeWalk::setState(State state)
{
    if (m_state == state)
        return;
    Log::format(3, "orphan listing state %d -> %d", int(m_state), int(state));
    m_state = state;
    Q_EMIT stateChanged(state);
}

void RemoteTreeWalk::start(const Options& options)
{
    m_abandon->store(true);
    // A new flag, not the old one cleared: abandoned listings still hold the old flag and must
    // keep seeing it set.
    m_abandon = std::make_shared<std::atomic<bool>>(false);
    ++m_generation;
    m_options = options;
    m_queue.clear();
    m_position = 0;
    // Old tasks may still be running, but `listingDone` drops their outcomes before it touches the
    // count, so counting can start at 0 again.
    m_running = 0;
    m_pool.setMaxThreadCount(std::max(1, options.listingsAtOnce));

    m_queue.append(std::make_shared<RemoteDirectoryListing>(options.root, QString(), options.extensions));
    setState(State::Running);
    // The first folder always runs, whatever the limit.
    startListing(0);
}

void RemoteTreeWalk::pause()
{
    if (m_state == State::Running)
        setState(State::Paused);
}

void RemoteTreeWalk::resume()
{
    if (m_state != State::Paused)
        return;
    setState(State::Running);
    startQueued();
    // If the last listing reported during the pause, no further outcome will come to end the walk,
    // so the check is made here.
    finishIfDone();
}

void RemoteTreeWalk::startListing(qsizetype index)
{
    m_position = index + 1;
    ++m_running;
    const std::shared_ptr<RemoteDirectoryListing> listing = m_queue.at(index);
    const QString shown = index == 0 ? m_options.root.directory : listing->relativePath();
    Q_EMIT progress(QStringLiteral("browsing remote server: %1").arg(shown), int(m_position));

    // The task gets copies, since a later `start` or `setExchange` may replace these members while
    // it runs.
    const quint64 generation = m_generation;
    const std::shared_ptr<std::atomic<bool>> abandon = m_abandon;
    const RemoteDirectoryListing::Exchange exchange = m_exchange;
    m_pool.start([this, generation, abandon, exchange, listing] {
        listing->run(exchange, abandon.get());
        // The walk outlives its pool's tasks (its destructor waits for them), so posting to it
        // is safe; the event is dropped if the walk is gone before it is delivered.
        QMetaObject::invokeMethod(
            this, [this, generation, listing] { listingDone(generation, listing); }, Qt::QueuedConnection);
    });
}

void RemoteTreeWalk::startQueued()
{
    // The state is read afresh on each pass, because a slot on `progress` may pause the walk. With
    // a limit of 3, one running and five waiting, two are started.
    while (m_state == State::Running && m_position < m_queue.size() && m_running < m_options.listingsAtOnce)
        startListing(m_position);
}

void RemoteTreeWalk::listingDone(quint64 generation, const std::shared_ptr<RemoteDirectoryListing>& listing)
{
    if (generation != m_generation)
        return;
    --m_running;
    if (listing->succeeded()) {
        // A paused walk still takes what its running listings found.
        for (const QString& name : listing->entries().directories) {
            if (m_options.blacklist.excludesFolderName(name))
                continue;
            // With root directory "www", folder "blog" and name "img", the relative path is
            // "blog/img" and the directory to list is "www/blog/img".
            const QString relative = joinedPath(listing->relativePath(), name);
            FtpEndpoint endpoint = m_options.root;
            endpoint.directory = joinedPath(m_options.root.directory, relative);
            m_queue.append(std::make_shared<RemoteDirectoryListing>(endpoint, relative, m_options.extensions));
        }
        Q_EMIT folderListed(listing->relativePath(), listing->entries());
    } else {
        // A failed folder costs only its own subtree; the walk goes on with the rest of the queue.
        Log::format(1, "orphanManager received error from rdl:%s", qUtf8Printable(listing->relativePath()));
        Q_EMIT folderFailed(listing->relativePath(), listing->exitStatus(), listing->failureText());
    }
    startQueued();
    finishIfDone();
}

void RemoteTreeWalk::finishIfDone()
{
    if (m_state != State::Running || m_running > 0)
        return;
    // Listings queued beyond a limit of 0 never start: the check ends with the top folder.
    if (m_position < m_queue.size() && m_options.listingsAtOnce > 0)
        return;
    setState(State::Finished);
    Q_EMIT finished();
}
