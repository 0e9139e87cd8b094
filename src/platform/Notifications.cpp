/*
 * Keeps a list of observers and hands each posted notification to those whose name and object
 * filters match. A post on the main thread goes straight to deliver; one from another thread
 * passes through the main queue first. The list and the id counter are shared between threads and
 * touched only under m_mutex, which is released before an observer is called.
 */
#include "platform/Notifications.h"

#include "platform/MainQueue.h"

Notifications& Notifications::shared()
{
    static Notifications centre;
    return centre;
}

Notifications::ObserverId Notifications::addObserver(
    const QString& name, const void* object, Observer observer, QObject* context)
{
    std::lock_guard lock(m_mutex);
    const ObserverId id = m_nextId++;
    // Whether a context was given is stored apart, because a QPointer whose object has died reads
    // the same as one that never had an object.
    m_entries.push_back(
        Entry { id, name, object, std::move(observer), QPointer<QObject>(context), context != nullptr });
    return id;
}

void Notifications::removeObserver(ObserverId id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [id](const Entry& entry) { return entry.id == id; });
}

void Notifications::removeObserversFor(const QObject* context)
{
    if (!context)
        return;
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [context](const Entry& entry) { return entry.hasContext && entry.context == context; });
}

void Notifications::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    post(Notification { name, object, userInfo });
}

void Notifications::post(const Notification& notification)
{
    if (MainQueue::isMainThread()) {
        deliver(notification);
        return;
    }
    // The lambda holds its own copy, since the caller's notification may be gone by the time it
    // runs. Without an application object performLater runs it at once on the posting thread.
    MainQueue::performLater([this, notification] { deliver(notification); });
}

void Notifications::deliver(const Notification& notification)
{
    // Observers may add or remove observers (or post) while being called, so they run from a
    // snapshot taken outside the lock; one removed meanwhile is skipped.
    std::vector<std::pair<ObserverId, Observer>> matching;
    {
        std::lock_guard lock(m_mutex);
        // Entries with a destroyed context are cleared out here, at the next delivery, not at the
        // moment the context dies.
        std::erase_if(m_entries, [](const Entry& entry) { return entry.hasContext && !entry.context; });
        for (const Entry& entry : m_entries) {
            if (!entry.name.isEmpty() && entry.name != notification.name)
                continue;
            if (entry.object && entry.object != notification.object)
                continue;
            matching.emplace_back(entry.id, entry.observer);
        }
    }
    for (const auto& match : matching) {
        // A plain copy: clang 14 cannot capture structured bindings in a lambda.
        const auto id = match.first;
        const auto& observer = match.second;
        {
            // Locked again for each observer and released before the call: the mutex is not
            // recursive, so an observer that adds, removes or posts would otherwise deadlock.
            std::lock_guard lock(m_mutex);
            const bool stillObserving = std::any_of(m_entries.cbegin(), m_entries.cend(),
                [id](const Entry& entry) { return entry.id == id && (!entry.hasContext || entry.context); });
            if (!stillObserving)
                continue;
        }
        observer(notification);
    }
}
