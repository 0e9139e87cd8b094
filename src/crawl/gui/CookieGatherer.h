#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class QWebEnginePage;
class QWebEngineView;
class RenderProfile;

/// The cookie window of a site window: the site's starting URL in a small browser where the user
/// can accept a cookie notice or log in. It shares the browser profile of the page renderers,
/// whose cookies are kept in step with the crawl's cookie jar, so whatever the site sets here is
/// sent by the scan's later requests when cookie handling is on. Nothing else is read from the
/// page.
class CookieGatherer final : public QWidget {
    Q_OBJECT
public:
    /// A window on the process's shared browser profile.
    explicit CookieGatherer(QWidget* parent = nullptr);
    /// A window on a given profile (tests).
    explicit CookieGatherer(RenderProfile& profile, QWidget* parent = nullptr);
    ~CookieGatherer() override;

    /// Loads the starting URL (or local path) and brings the window to the front; an empty text
    /// does nothing. Answers the window.
    CookieGatherer& initWithURL(const QString& text);

    /// The URL of the last load; empty before the first.
    QUrl requestedUrl() const { return m_requested; }
    /// The URL a starting-URL text opens: no scheme gets "http://", an absolute path becomes a
    /// "file://" URL; invalid when no URL can be made.
    static QUrl urlForText(const QString& text);

Q_SIGNALS:
    /// A load ended; `cookieCount` is how many cookies the jar now holds for the page's address.
    void loadFinished(bool ok, int cookieCount);

private:
    void pageLoaded(bool ok);

    RenderProfile& m_profile;
    QPointer<QWebEngineView> m_view;
    QPointer<QWebEnginePage> m_page;
    QLabel* m_status = nullptr;
    QUrl m_requested;
};
