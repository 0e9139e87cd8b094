#pragma once

#include "platform/web/RenderOptions.h"

#include <QWebEngineUrlRequestInterceptor>

/// Decides, request by request, what one page may fetch, and sets the render's user agent and the
/// site's own headers.
/// The engine calls it on the main thread.
class RenderRequestFilter final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit RenderRequestFilter(QObject* parent = nullptr);

    void setOptions(const RenderOptions& options) { m_options = options; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    /// Whether `options` refuse a request of this kind for this URL. The main frame is never
    /// refused.
    static bool isBlocked(const RenderOptions& options, QWebEngineUrlRequestInfo::ResourceType type, const QUrl& url);

Q_SIGNALS:
    /// Every request the page makes, main frame included, refused or not.
    void requested(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type, bool blocked);

private:
    RenderOptions m_options;
};
