#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class KstvUrl;

/// Counts the spelling errors of pages again in the background after words were learned or
/// removed, and stores each new count into its page on the main thread.
///
/// One worker thread at a time does the counting; the updator joins it. It reads the page content the scan kept, or
/// fetches the page afresh, and counts with its own thread's spell checker (hunspell objects are
/// not thread-safe); the personal word list makes a word learned on the main thread count as
/// correct there too. Pending pages are a set keyed by actual URL, so a page listed under several
/// learned words is counted once per run.
///
/// The worker never touches a page record: what it needs is copied on the main thread when the
/// page is added, and results come back through the main queue, where they are dropped when the
/// pages were forgotten meanwhile (a new scan frees the records).
class SpellingCountUpdator final : public QObject {
    Q_OBJECT
public:
    /// What a recount needs of a page, copied on the main thread.
    struct PageSnapshot {
        QString key;
        /// The actual URL in link form, fetched when no content was kept.
        QString linkUrl;
        QByteArray keptContent;
        std::int64_t spellingCount = 0;
        /// Sent with a fetch of the page.
        QString userAgent;
    };
    /// Counts a page's misspellings again on the worker thread; none when the page could not be
    /// read. `cancel` turns true when the updator goes: a fetch should then end early.
    using Recount = std::function<std::optional<std::int64_t>(const PageSnapshot&, const std::atomic<bool>& cancel)>;
    /// The user agent for fetches, asked on the main thread whenever pages are added.
    using UserAgentSource = std::function<QString()>;

    explicit SpellingCountUpdator(QObject* parent = nullptr);
    /// Drops every result still to come, cancels a fetch under way and waits for the worker to
    /// end: it stops after the page it is counting, so the wait is that page's count, or about a
    /// second for a page being fetched (the fetch notices its cancel that often while a server
    /// keeps it waiting).
    /// No worker outlives the updator, so none is still using the spell checker or the fetcher
    /// while the application tears down.
    ~SpellingCountUpdator() override;

    /// The page parser's count over the kept content, else over the page fetched afresh.
    static std::optional<std::int64_t> recountWithParser(const PageSnapshot& page, const std::atomic<bool>& cancel);
    /// Replaces the counting (tests observe or slow it down). Set while idle.
    void setRecount(Recount recount);
    /// Without one, no user agent is sent.
    void setUserAgentSource(UserAgentSource source) { m_userAgent = std::move(source); }

    /// Adds the pages to the pending set and starts the worker unless it is running; returns at
    /// once. A page already pending stays as it is; a page being counted at this moment is counted
    /// once more afterwards, since the word list may have changed after its count began.
    void addPages(const QList<KstvUrl*>& pages);
    /// Drops the pending pages and every result still to come (the scan's records are going).
    void forgetPages();

    /// Whether a worker is running (main thread's view).
    bool isRunning() const;
    /// Workers started so far.
    int runsStarted() const { return m_runsStarted; }

Q_SIGNALS:
    /// A page's new count was stored (the page by its actual URL).
    void pageRecounted(const QString& page, qint64 count);
    /// A page could not be read again; it keeps its count.
    void pageNotRecounted(const QString& page);
    /// The worker found nothing left to do.
    void spellingRunnerDidFinish();

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    // The current or last worker; joined before the next starts and by the destructor.
    std::thread m_worker;
    UserAgentSource m_userAgent;
    int m_runsStarted = 0;
};
