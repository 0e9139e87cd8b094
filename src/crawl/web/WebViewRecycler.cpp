#include "crawl/web/WebViewRecycler.h"

#include "platform/Log.h"

#include <QWebEngineView>

WebViewRecycler& WebViewRecycler::sharedWebViewRecycler()
{
    static WebViewRecycler recycler;
    return recycler;
}

WebViewRecycler::WebViewRecycler() { m_views.reserve(40); }

WebViewRecycler::~WebViewRecycler()
{
    // At exit the application object (and the engine) may already be gone: deleting views then
    // would touch freed engine state, so they are left to the process's end.
    m_views.clear();
}

void WebViewRecycler::recycle(std::unique_ptr<QWebEngineView> view)
{
    if (view)
        m_views.append(view.release());
}

std::unique_ptr<QWebEngineView> WebViewRecycler::recycledObject()
{
    if (!m_views.isEmpty())
        return std::unique_ptr<QWebEngineView>(m_views.takeFirst());
    Log::line(2, QStringLiteral("*** recycler cracking off a new object"));
    auto view = std::make_unique<QWebEngineView>();
    view->resize(1024, 700);
    return view;
}
