#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <vector>

/// One posted notification: its name, the object it is about (compared by identity only;
/// may be null) and free-form details.
struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

/// A small named-notification centre. Observers always run on the main thread: a post made on
/// the main thread calls them at once, in the order they were added, before `post` returns; a post
/// made on another thread is queued to a later pass of the main event loop.
class Notifications {
public:
    using Observer = std::function<void(const Notification&)>;
    using ObserverId = quint64;

    Notifications() = default;
    Notifications(const Notifications&) = delete;
    Notifications& operator=(const Notifications&) = delete;

    /// The process-wide centre.
    static Notifications& shared();

    /// Observes posts of `name` (empty: every name) about `object` (null: any object).
    /// When `context` is given the observer is dropped once `context` is destroyed.
    ObserverId addObserver(const QString& name, const void* object, Observer observer, QObject* context = nullptr);

    /// Stops an observer; unknown ids are ignored. Safe to call from inside an observer.
    void removeObserver(ObserverId id);

    /// Drops every observer that was added with `context`.
    void removeObserversFor(const QObject* context);

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

private:
    struct Entry {
        ObserverId id = 0;
        QString name;
        const void* object = nullptr;
        Observer observer;
        QPointer<QObject> context;
        bool hasContext = false;
    };
    void deliver(const Notification& notification);

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    ObserverId m_nextId = 1;
};
