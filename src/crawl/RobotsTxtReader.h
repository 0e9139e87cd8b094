#pragma once

#include "crawl/RobotsRuleSet.h"
#include "platform/FetchSync.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// Reads the robots.txt of each origin a scan reaches, once per origin, off the main thread, with
/// the scan's own fetch settings, into the scan's rule set. A missing or unreadable file counts as
/// a file without rules, as for the starting origin.
///
/// Main thread only, apart from the blocking fetches it runs on the shared thread pool.
class RobotsTxtReader {
public:
    using Fetch = std::function<Result<FetchResponse>(const FetchRequest&)>;

    /// `base` is the request every read starts from (user agent, cookies, certificates).
    RobotsTxtReader(std::shared_ptr<RobotsRuleSet> rules, Fetch fetch, FetchRequest base);
    ~RobotsTxtReader();
    RobotsTxtReader(const RobotsTxtReader&) = delete;
    RobotsTxtReader& operator=(const RobotsTxtReader&) = delete;

    const std::shared_ptr<RobotsRuleSet>& rules() const { return m_rules; }

    /// Whether the file of `url`'s origin is known. When it is not, it is read (once per origin,
    /// however often this is asked) and `whenKnown` runs on the main thread once it is, unless
    /// `context` is gone by then.
    bool knowsOrReads(const Url& url, QObject* context, std::function<void()> whenKnown);
    /// Reads started so far.
    int readsStarted() const { return m_readsStarted; }

    /// The text of the robots.txt of `url`'s origin; nothing when the file is missing or
    /// unreadable. Blocks: for worker threads.
    static std::optional<QString> fetchText(const Fetch& fetch, const FetchRequest& base, const Url& url);

private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void()> call;
    };
    struct Reading {
        QString robotsUrl;
        QList<Waiter> waiters;
    };

    void arrived(const QString& robotsUrl, const Url& origin, const std::optional<QString>& text);

    std::shared_ptr<RobotsRuleSet> m_rules;
    Fetch m_fetch;
    FetchRequest m_base;
    std::vector<Reading> m_reading;
    /// Gone with the reader: a read that ends later delivers nothing.
    std::unique_ptr<QObject> m_context;
    int m_readsStarted = 0;
};
