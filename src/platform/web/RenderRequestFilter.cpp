/*
 * Judges a page's requests against the current render options. `interceptRequest` asks `isBlocked`
 * for a verdict, then either blocks the request or adds headers to it, and in both cases reports
 * it through `requested`. The options are a copy, so a new render's settings apply from the next
 * `setOptions` on.
 */
#include "platform/web/RenderRequestFilter.h"

RenderRequestFilter::RenderRequestFilter(QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

bool RenderRequestFilter::isBlocked(
    const RenderOptions& options, QWebEngineUrlRequestInfo::ResourceType type, const QUrl& url)
{
    using Info = QWebEngineUrlRequestInfo;
    RenderResource kind;
    switch (type) {
    case Info::ResourceTypeMainFrame:
        return false;
    case Info::ResourceTypeImage:
    case Info::ResourceTypeFavicon:
        kind = RenderResource::Images;
        break;
    case Info::ResourceTypeFontResource:
        kind = RenderResource::Fonts;
        break;
    case Info::ResourceTypeSubFrame:
    case Info::ResourceTypeNavigationPreloadSubFrame:
        kind = RenderResource::SubFrames;
        break;
    case Info::ResourceTypeObject:
    case Info::ResourceTypePluginResource:
        kind = RenderResource::PlugIns;
        break;
    case Info::ResourceTypeMedia:
        kind = RenderResource::Media;
        break;
    default:
        // Types without a kind of their own, such as scripts and style sheets, can be refused by
        // the URL test alone.
        return options.blockUrl && options.blockUrl(url);
    }
    if (options.blocked.testFlag(kind))
        return true;
    return options.blockUrl && options.blockUrl(url);
}

void RenderRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const bool blocked = isBlocked(m_options, info.resourceType(), info.requestUrl());
    if (blocked) {
        info.block(true);
    } else {
        if (!m_options.userAgent.isEmpty())
            info.setHttpHeader("User-Agent", m_options.userAgent.toUtf8());
        // The headers go just to URLs that `isSiteUrl` accepts, so other hosts the page draws on
        // do not receive them. Without that test they are sent nowhere.
        if (!m_options.siteHeaders.isEmpty() && m_options.isSiteUrl && m_options.isSiteUrl(info.requestUrl())) {
            for (const auto& [name, value] : m_options.siteHeaders)
                info.setHttpHeader(name, value);
        }
    }
    Q_EMIT requested(info.requestUrl(), info.resourceType(), blocked);
}

#include "moc_RenderRequestFilter.cpp"
