#pragma once

#include <QWebEnginePage>

#include <functional>

class QWebEngineProfile;

/// A page that opens no windows, answers no log-in prompt and tells its owner of every main-frame
/// navigation before it starts.
class RenderPage final : public QWebEnginePage {
    Q_OBJECT
public:
    using NavigationHook = std::function<void(const QUrl& url, NavigationType type)>;

    RenderPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    void setMainFrameNavigationHook(NavigationHook hook) { m_hook = std::move(hook); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber, const QString& sourceId) override;

private:
    NavigationHook m_hook;
};
