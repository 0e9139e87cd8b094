#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;

/// The route window of a site window: the route to a link, rendered. Links in it open in the
/// default browser through the window's owner.
class KstvRouteWindow final : public QWidget {
    Q_OBJECT
public:
    explicit KstvRouteWindow(QWidget* parent = nullptr);

    /// Replaces the content with the route document and brings the window to the front.
    void showRoute(const QString& html);
    /// Whether the window is drawn light on dark, so the route's text is written in white.
    bool isDark() const;

    QTextBrowser* locateView() const { return m_view; }

Q_SIGNALS:
    void addressClicked(const QUrl& url);

private:
    QTextBrowser* m_view = nullptr;
};
