/*
 * Sends a record's page to the render service and feeds the resulting HTML into the fetch as if a
 * connection had read it. renderPage() registers two callbacks holding the fetch's bare address,
 * then gives the record a handle that can cancel the ticket. The separate URL test sorts
 * sub-resources by suffix, extension and host, and its first match decides.
 */
#include "crawl/JsRenderQueue.h"

#include "crawl/KstvUrlFetch.h"
#include "model/KstvUrl.h"
#include "platform/Log.h"

#include <QStringList>

namespace {

/// The record's hold on its render: stopping it drops the render so nothing is delivered later.
class RenderHandle final : public KstvUrlRenderer {
public:
    RenderHandle(JsRenderService& service, JsRenderService::Ticket ticket)
        : m_service(service)
        , m_ticket(ticket)
    {
    }
    void stopLoading(KstvUrl*) override { m_service.cancel(m_ticket); }

private:
    // The handle refers to the service without owning it, so the service must outlive every record
    // holding one.
    JsRenderService& m_service;
    JsRenderService::Ticket m_ticket;
};

QString pathExtensionOf(const QString& lowerUrl)
{
    QString path = lowerUrl;
    const qsizetype scheme = path.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'), scheme + 3);
        path = slash < 0 ? QString() : path.mid(slash);
    }
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : last.mid(dot + 1);
}

bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

JsRenderQueue::JsRenderQueue(JsRenderService& service)
    : m_service(service)
{
}

bool JsRenderQueue::isRequestImage(const QString& url)
{
    const QString lower = url.toLower();
    for (const char* suffix : { ".png", ".jpg", ".gif", ".jpeg", ".flv" }) {
        if (lower.endsWith(QLatin1String(suffix)))
            return true;
    }
    const QString extension = pathExtensionOf(lower);
    // Prefixes are compared because the extension may carry more, as in "woff2" or "svg?v=1".
    if (startsWithAny(extension, { "ttf", "woff", "svg", "vtt" }))
        return true;
    if (startsWithAny(extension, { "html", "xml", "asp", "php", "css", "js" }))
        return false;
    if (lower.contains(QLatin1String(".js?")))
        return false;
    if (extension.isEmpty() || startsWithAny(extension, { "com" }))
        return false;
    for (const char* blocked : { "logo_image", "doubleclick.net", "google-analytics.com", "connect.facebook.net" }) {
        if (lower.contains(QLatin1String(blocked)))
            return true;
    }
    return false;
}

bool JsRenderQueue::renderPage(KstvUrlFetch& fetch, double timeoutSeconds)
{
    KstvUrl& record = fetch.record();
    const std::shared_ptr<const KstvRenderRequest> request = record.getRunJS();
    if (!request)
        return false;
    Log::line(3, QStringLiteral("web thumb getter initing from request %1").arg(request->url));
    KstvUrlFetch* target = &fetch;
    const JsRenderService::Ticket ticket = m_service.render(
        *request, timeoutSeconds,
        [target](const QByteArray& html) {
            // An empty result skips the data call but still finishes the fetch, which would
            // otherwise wait for ever.
            if (!html.isEmpty())
                target->didReceiveData(nullptr, html);
            target->didFinishLoading(nullptr);
        },
        [target](const QString& url) { target->rendererWillPerformRedirectToUrl(url); });
    // The service runs no callback inside render(), so the handle is in place before anything is
    // delivered.
    record.setWTG(std::make_shared<RenderHandle>(m_service, ticket));
    return true;
}
