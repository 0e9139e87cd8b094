/*
 * Shows an HTML route in a text browser and passes each clicked link on through the addressClicked
 * signal, leaving the opening to whoever is connected.
 */
#include "views/inspectors/KstvRouteWindow.h"

#include "platform/Localiser.h"

#include <QTextBrowser>
#include <QVBoxLayout>

KstvRouteWindow::KstvRouteWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("locateWindow"));
    setWindowTitle(localised(QStringLiteral("Locate link")));
    auto* layout = new QVBoxLayout(this);
    m_view = new QTextBrowser(this);
    m_view->setObjectName(QStringLiteral("locateView"));
    // Addresses open in the browser, never inside this view.
    m_view->setOpenLinks(false);
    m_view->setOpenExternalLinks(false);
    connect(m_view, &QTextBrowser::anchorClicked, this, &KstvRouteWindow::addressClicked);
    layout->addWidget(m_view);
    resize(640, 420);
}

// Judged by the view's own background colour: a lightness from 0 to 127 counts as dark.
bool KstvRouteWindow::isDark() const { return m_view->palette().color(QPalette::Base).lightness() < 128; }

void KstvRouteWindow::showRoute(const QString& html)
{
    m_view->setHtml(html);
    show();
    // Showing alone would not bring forward a window that is already open.
    raise();
    activateWindow();
}

#include "moc_KstvRouteWindow.cpp"
