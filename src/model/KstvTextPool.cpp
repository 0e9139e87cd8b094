#include "model/KstvTextPool.h"

#include <QSet>

#include <mutex>
#include <optional>

namespace {

/// The process-wide pool: the one copy of each text, or no result once it is full.
std::optional<QString> pooled(const QString& text)
{
    static std::mutex mutex;
    static QSet<QString> pool;
    std::lock_guard lock(mutex);
    const auto it = pool.constFind(text);
    if (it != pool.constEnd())
        return *it;
    if (pool.size() >= KstvTextPool::maximumEntries)
        return std::nullopt;
    pool.insert(text);
    return text;
}

} // namespace

QString KstvTextPool::intern(const QString& text)
{
    if (text.isEmpty() || text.size() > maximumLength)
        return text;
    // Parse workers intern every link text of every page: each thread remembers the pooled
    // texts it has met, so the shared lock is taken once per distinct text and thread instead
    // of once per link, where the workers queued on it.
    thread_local QSet<QString> known;
    const auto it = known.constFind(text);
    if (it != known.constEnd())
        return *it;
    std::optional<QString> shared = pooled(text);
    if (!shared)
        return text;
    known.insert(*shared);
    return *shared;
}
