#include "seo/spelling/SpellingCountUpdator.h"

#include "fetch/HtmlPageFetch.h"
#include "model/KstvUrl.h"
#include "parse/KstvParser.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

#include <QHash>

#include <mutex>
#include <thread>

struct SpellingCountUpdator::Shared {
    struct Entry {
        KstvUrl* page = nullptr;
        PageSnapshot snapshot;
        std::uint64_t generation = 0;
        bool counting = false;
        // Added again while being counted: count once more.
        bool again = false;
    };

    std::mutex lock;
    QHash<QString, Entry> pending;
    bool running = false;
    // Set by the destructor: the worker takes no further page.
    bool stopping = false;
    // Set with `stopping`, read without the lock by a fetch under way.
    std::atomic<bool> cancel { false };
    // Bumped by forgetPages(); results of an older generation are dropped on arrival.
    std::uint64_t generation = 0;
    Recount recount = &SpellingCountUpdator::recountWithParser;
    // Read and cleared on the main thread only (results arrive through the main queue).
    SpellingCountUpdator* owner = nullptr;
};

SpellingCountUpdator::SpellingCountUpdator(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

SpellingCountUpdator::~SpellingCountUpdator()
{
    forgetPages();
    {
        std::lock_guard guard(m_shared->lock);
        m_shared->stopping = true;
        m_shared->cancel.store(true);
        // Results already queued find no owner.
        m_shared->owner = nullptr;
    }
    if (m_worker.joinable())
        m_worker.join();
}

std::optional<std::int64_t> SpellingCountUpdator::recountWithParser(
    const PageSnapshot& page, const std::atomic<bool>& cancel)
{
    QByteArray content = page.keptContent;
    TextEncoding encoding = TextEncodings::Utf8;
    // A page fetched afresh is read as a fresh page is, with its page data.
    bool withSEO = false;
    if (content.isEmpty()) {
        Result<FetchedPage> fetched = HtmlPageFetch::fetch(page.linkUrl, page.userAgent, &cancel);
        if (!fetched) {
            if (Log::enabled(1))
                Log::line(1, QStringLiteral("spelling recount: %1").arg(fetched.error().message));
            return std::nullopt;
        }
        content = std::move(fetched.value().body);
        encoding = fetched.value().encoding;
        withSEO = true;
    }
    const std::unique_ptr<KstvParser> parser
        = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(content, withSEO, false, encoding, false);
    if (!parser)
        return std::nullopt;
    return parser->getSpellingCount();
}

void SpellingCountUpdator::setRecount(Recount recount)
{
    std::lock_guard guard(m_shared->lock);
    m_shared->recount = std::move(recount);
}

void SpellingCountUpdator::addPages(const QList<KstvUrl*>& pages)
{
    const QString userAgent = m_userAgent ? m_userAgent() : QString();
    bool start = false;
    {
        std::lock_guard guard(m_shared->lock);
        for (KstvUrl* page : pages) {
            if (!page)
                continue;
            const QString key = page->getActualurl();
            if (auto it = m_shared->pending.find(key); it != m_shared->pending.end()) {
                if (it->counting)
                    it->again = true;
                continue;
            }
            Shared::Entry entry;
            entry.page = page;
            entry.snapshot
                = PageSnapshot { key, page->getActualLinkUrl(), page->getData(), page->getSpellingCount(), userAgent };
            entry.generation = m_shared->generation;
            m_shared->pending.insert(key, std::move(entry));
        }
        if (!m_shared->running) {
            m_shared->running = true;
            start = true;
        }
    }
    if (!start)
        return;
    ++m_runsStarted;
    // The previous worker has said it is done (under the lock above): at most its thread's
    // teardown is left to wait for.
    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::thread(&SpellingCountUpdator::run, m_shared);
}

void SpellingCountUpdator::forgetPages()
{
    std::lock_guard guard(m_shared->lock);
    ++m_shared->generation;
    // Entries being counted stay until their worker removes them; the generation drops their
    // results.
    for (auto it = m_shared->pending.begin(); it != m_shared->pending.end();) {
        if (it->counting) {
            it->again = false;
            ++it;
        } else {
            it = m_shared->pending.erase(it);
        }
    }
}

bool SpellingCountUpdator::isRunning() const
{
    std::lock_guard guard(m_shared->lock);
    return m_shared->running;
}

void SpellingCountUpdator::run(std::shared_ptr<Shared> shared)
{
    for (;;) {
        QStringList keys;
        Recount recount;
        {
            std::lock_guard guard(shared->lock);
            if (shared->pending.isEmpty() || shared->stopping) {
                // In the same locked step that finds nothing left, so a page added from now on
                // starts a new worker.
                shared->running = false;
                break;
            }
            keys = shared->pending.keys();
            recount = shared->recount;
        }
        for (const QString& key : std::as_const(keys)) {
            Shared::Entry entry;
            {
                std::lock_guard guard(shared->lock);
                if (shared->stopping)
                    break;
                auto it = shared->pending.find(key);
                if (it == shared->pending.end())
                    continue;
                it->counting = true;
                it->again = false;
                entry = *it;
            }
            // A page without errors cannot lose any by a learned word.
            std::optional<std::int64_t> count;
            const bool counted = entry.snapshot.spellingCount > 0;
            if (counted)
                count = recount(entry.snapshot, shared->cancel);
            bool again = false;
            {
                std::lock_guard guard(shared->lock);
                auto it = shared->pending.find(key);
                if (it != shared->pending.end()) {
                    again = it->again;
                    if (again) {
                        it->counting = false;
                        it->again = false;
                    } else {
                        shared->pending.erase(it);
                    }
                }
            }
            if (!counted)
                continue;
            KstvUrl* page = entry.page;
            const std::uint64_t generation = entry.generation;
            MainQueue::performLater([shared, page, generation, count, key, url = entry.snapshot.linkUrl] {
                SpellingCountUpdator* owner = nullptr;
                {
                    std::lock_guard guard(shared->lock);
                    if (generation != shared->generation)
                        return;
                    owner = shared->owner;
                }
                if (!owner)
                    return;
                if (!count) {
                    // The old count is closer to the truth than none.
                    Log::line(1, QStringLiteral("spelling recount could not read %1").arg(url));
                    Q_EMIT owner->pageNotRecounted(key);
                    return;
                }
                page->setSpellingCount(*count);
                Q_EMIT owner->pageRecounted(key, qint64(*count));
            });
        }
    }
    MainQueue::performLater([shared] {
        SpellingCountUpdator* owner = nullptr;
        {
            std::lock_guard guard(shared->lock);
            owner = shared->owner;
        }
        if (owner)
            Q_EMIT owner->spellingRunnerDidFinish();
    });
}

#include "moc_SpellingCountUpdator.cpp"
