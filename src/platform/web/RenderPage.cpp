/*
 * Fits the engine's page for unattended renders by overriding its callbacks: main-frame
 * navigations are passed to the owner's hook, new windows are refused, and log-in requests and
 * console messages are at most logged.
 */
#include "platform/web/RenderPage.h"

#include "platform/Log.h"

#include <QAuthenticator>

RenderPage::RenderPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    // A render has nobody to type a password: leaving the authenticator untouched cancels it.
    connect(this, &QWebEnginePage::authenticationRequired, this, [](const QUrl& url, QAuthenticator*) {
        Log::line(1,
            QStringLiteral("page renderer: authentication requested by %1, not answered").arg(url.toDisplayString()));
    });
}

bool RenderPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame && m_hook)
        m_hook(url, type);
    // The hook can only observe, as it returns nothing: main-frame and sub-frame navigations alike
    // go ahead.
    return true;
}

QWebEnginePage* RenderPage::createWindow(WebWindowType)
{
    Log::line(2, QStringLiteral("page renderer: new window refused"));
    return nullptr;
}

void RenderPage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel, const QString& message, int lineNumber, const QString& sourceId)
{
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("page console %1:%2: %3").arg(sourceId).arg(lineNumber).arg(message));
}

#include "moc_RenderPage.cpp"
