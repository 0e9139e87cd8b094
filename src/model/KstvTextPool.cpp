#include "model/KstvTextPool.h"

#include <QSet>

#include <mutex>

QString KstvTextPool::intern(const QString& text)
{
    if (text.isEmpty() || text.size() > maximumLength)
        return text;
    static std::mutex mutex;
    static QSet<QString> pool;
    std::lock_guard lock(mutex);
    const auto it = pool.constFind(text);
    if (it != pool.constEnd())
        return *it;
    if (pool.size() >= maximumEntries)
        return text;
    pool.insert(text);
    return text;
}
