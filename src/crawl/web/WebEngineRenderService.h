#pragma once

#include "crawl/JsRenderService.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>

class RenderProfile;
class RenderQueue;

/// The crawl's render service over the browser engine: a few renders at once on reused pages of
/// one profile, whose cookies are those of the scan's own connections. Pages load with scripts
/// and styles but no images, fonts, frames, plug-ins, media or blocked hosts
/// (`JsRenderQueue::isRequestImage`), with the user agent the record's request was sent with,
/// the site's custom headers for the page's own origin, its certificate waived when the site
/// trusts invalid certificates, and the scan's cookies only when the scan handles cookies.
///
/// Each render's document is handed over once; a main-frame navigation after the first document
/// is reported as a client redirect, up to the hand-over. Main thread only.
class WebEngineRenderService final : public QObject, public JsRenderService {
    Q_OBJECT
public:
    /// On the process's shared profile; `limit` renders at once at most.
    explicit WebEngineRenderService(int limit = 3, QObject* parent = nullptr);
    WebEngineRenderService(RenderProfile& profile, int limit, QObject* parent = nullptr);
    ~WebEngineRenderService() override;

    /// The user agent of requests that name none.
    void setUserAgent(const QString& userAgent) { m_userAgent = userAgent; }
    /// Quiet time after the last main-frame load before the document is taken (5 s by default).
    void setSettleTime(std::chrono::milliseconds settle) { m_settleTime = settle; }

    Ticket render(const KstvRenderRequest& request, double timeoutSeconds,
        std::function<void(const QByteArray& html)> rendered,
        std::function<void(const QString& target)> clientRedirect) override;
    void cancel(Ticket ticket) override;

    /// A new scan begins: every render of the earlier one is dropped, whatever state it is in.
    void cancelAll();
    /// Renders waiting or running.
    int pendingCount() const { return int(m_jobs.size()); }

private:
    struct Job {
        quint64 queueTicket = 0;
        quint64 generation = 0;
        std::function<void(const QByteArray&)> rendered;
        std::function<void(const QString&)> clientRedirect;
    };

    void handOver(Ticket ticket, quint64 generation, const QByteArray& html);
    void redirected(Ticket ticket, quint64 generation, const QString& target);

    RenderQueue* m_queue;
    QString m_userAgent;
    std::chrono::milliseconds m_settleTime { 5000 };
    Ticket m_lastTicket = 0;
    /// Raised by `cancelAll`: an answer tagged with an earlier value belongs to a scan that is gone.
    quint64 m_generation = 0;
    QHash<Ticket, Job> m_jobs;
};
