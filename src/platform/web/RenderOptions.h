#pragma once

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

/// Kinds of sub-resource a renderer can refuse to fetch.
enum class RenderResource : unsigned {
    Images = 1u << 0,
    Fonts = 1u << 1,
    /// Frames and iframes: their documents would otherwise count as loads of the page.
    SubFrames = 1u << 2,
    /// object and embed contents, and what plug-ins request.
    PlugIns = 1u << 3,
    /// Audio, video and their text tracks.
    Media = 1u << 4,
};
Q_DECLARE_FLAGS(RenderResources, RenderResource)
Q_DECLARE_OPERATORS_FOR_FLAGS(RenderResources)

/// How one render loads its page.
struct RenderOptions {
    /// Sent as User-Agent with every request of the page; empty keeps the profile's own.
    QString userAgent;
    /// What is not fetched. Rendering for the crawl wants only the document, scripts and styles;
    /// a page-weight test wants everything (an empty set).
    RenderResources blocked = RenderResource::Images | RenderResource::Fonts | RenderResource::SubFrames
        | RenderResource::PlugIns | RenderResource::Media;
    /// A further rule (advertising and tracking hosts, say): answers true for a URL not to fetch.
    /// Runs on the main thread for every sub-resource request.
    std::function<bool(const QUrl&)> blockUrl;
    /// Sent with every request of the page for a URL `isSiteUrl` accepts, and with no other (a
    /// site's keys and tokens must not reach the hosts it links to).
    QList<QPair<QByteArray, QByteArray>> siteHeaders;
    /// Whether a URL belongs to the site these options were made for; none means no URL does.
    std::function<bool(const QUrl&)> isSiteUrl;
    /// Whether a certificate that fails verification is accepted for a URL; none means no URL's is.
    std::function<bool(const QUrl&)> trustsCertificateOf;
    /// Whether the profile's cookies are refreshed from its cookie jar before the page loads.
    bool pushesCookieJar = true;
    /// Quiet time after the last main-frame load before the document is taken.
    std::chrono::milliseconds settleTime { 5000 };
    /// From the start of the render; the document is taken as it is then if it never settled.
    std::chrono::milliseconds timeout { 30000 };

    /// Everything loads (images, fonts, frames...), as a browser would.
    static RenderOptions loadEverything()
    {
        RenderOptions options;
        options.blocked = {};
        return options;
    }
};
