#pragma once

#include "platform/web/RenderOptions.h"
#include "platform/web/RenderResult.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

#include <deque>
#include <functional>

class PageRenderer;
class RenderProfile;

/// Runs renders a few at a time on reused renderers: each renderer is a whole browser page, too
/// heavy to have one per waiting URL. Renders beyond the limit wait their turn in order.
/// Main thread only.
class RenderQueue final : public QObject {
    Q_OBJECT
public:
    using Ticket = quint64;

    struct Callbacks {
        /// The render's one result.
        std::function<void(const RenderResult&)> rendered;
        /// A client redirect of the main frame (see `PageRenderer::clientRedirect`).
        std::function<void(const QUrl&)> clientRedirect;
    };

    /// A queue on the process's shared profile.
    explicit RenderQueue(int limit = 3, QObject* parent = nullptr);
    RenderQueue(RenderProfile& profile, int limit, QObject* parent = nullptr);
    ~RenderQueue() override;

    /// Queues a render of `url`; the callbacks run on the main thread, never from inside this
    /// call. The time-out counts from the render's start, not from the queueing.
    Ticket enqueue(const QUrl& url, const RenderOptions& options, Callbacks callbacks);
    /// Drops a waiting or running render: none of its callbacks runs afterwards.
    void cancel(Ticket ticket);

    /// Renders at once at most; at least 1. A lower limit lets running renders finish.
    void setLimit(int limit);
    int limit() const { return m_limit; }
    int runningCount() const { return m_running.size(); }
    int waitingCount() const { return int(m_waiting.size()); }
    /// Renderers made so far (running and idle); never more than the highest limit.
    int rendererCount() const { return m_running.size() + m_idle.size(); }

private:
    struct Job {
        Ticket ticket = 0;
        QUrl url;
        RenderOptions options;
        Callbacks callbacks;
    };

    void startWaiting();
    void finished(PageRenderer* renderer, const RenderResult& result);
    PageRenderer* takeRenderer();

    RenderProfile& m_profile;
    int m_limit;
    Ticket m_lastTicket = 0;
    std::deque<Job> m_waiting;
    QHash<PageRenderer*, Job> m_running;
    QList<PageRenderer*> m_idle;
    bool m_startScheduled = false;
};
