#pragma once

#include <QList>

#include <memory>

class QWebEngineView;

/// A process-wide pool of web views kept for reuse, so a caller that needs many short-lived views
/// does not pay for making each one. Main thread only; needs a QApplication.
class WebViewRecycler final {
public:
    /// The one pool of the process.
    static WebViewRecycler& sharedWebViewRecycler();

    WebViewRecycler(const WebViewRecycler&) = delete;
    WebViewRecycler& operator=(const WebViewRecycler&) = delete;
    ~WebViewRecycler();

    /// Keeps `view` for a later `recycledObject`.
    void recycle(std::unique_ptr<QWebEngineView> view);
    /// The view kept longest, or a new 1024 x 700 view when none is kept.
    std::unique_ptr<QWebEngineView> recycledObject();
    int count() const { return int(m_views.size()); }

private:
    WebViewRecycler();

    QList<QWebEngineView*> m_views;
};
