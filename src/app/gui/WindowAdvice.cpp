/*
 * Puts the window's questions and offers to the person through callbacks in Services, which the
 * owner supplies. An alert answers a button index, and each method compares it with the order of
 * its own button list; without runAlert a question counts as declined. The help offer goes from a
 * single-shot timer to a panel, whose signal leads to visitHelp. Help pages and web pages all end
 * in open, which shows the address in an alert when no browser starts.
 */
#include "app/gui/WindowAdvice.h"

#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "views/window/controls/KstvHelpOfferPanel.h"
#include "views/window/core/KstvHelpBook.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QWidget>

WindowAdvice::WindowAdvice(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_helpFolders(KstvHelpBook::searchFolders(QCoreApplication::applicationDirPath()))
{
    m_helpTimer.setSingleShot(true);
    m_helpTimer.setInterval(helpOfferDelayMs);
    connect(&m_helpTimer, &QTimer::timeout, this, &WindowAdvice::offerHelp);
}

// The panel is created with the window, not with this object, so it is deleted here. If it was
// destroyed earlier, the QPointer is already null and the delete does nothing.
WindowAdvice::~WindowAdvice() { delete m_panel.data(); }

bool WindowAdvice::alertToRogueHttp()
{
    // A preference of the person, not of the scan: it counts as it is when the scan ends.
    if (m_services.defaults) {
        // The lock lasts only for this block, so it is released before the alert waits for an
        // answer. Without defaults the alert is shown regardless.
        QMutexLocker lock(m_services.defaultsLock);
        if (!m_services.defaults->boolean(QStringLiteral("alertRogueHttp")))
            return false;
    }
    KstvAlert alert;
    alert.message = localised(QStringLiteral("Links found to http site"));
    alert.informativeText = localised(QStringLiteral(
        "You've scanned a secure (https://) site but links were found to the http:// site. Do you want to see details "
        "of the links?\n\nYou can return to the full link results by choosing 'All' from the filter button\n\nYou can "
        "switch this alert off in Preferences"));
    alert.buttons = QStringList { localised(QStringLiteral("Yes")), localised(QStringLiteral("No")) };
    alert.defaultButton = 0;
    // Index 0 is "Yes" here, while in handleAuthenticationButton index 0 is "Cancel": reordering
    // the buttons changes what the comparison means.
    const bool yes = m_services.runAlert && m_services.runAlert(alert) == 0;
    if (yes && m_services.showInsecureContent) {
        // After the scan's own end steps, which would otherwise put another pane in front.
        QMetaObject::invokeMethod(
            this, [this] { m_services.showInsecureContent(); }, Qt::QueuedConnection);
    }
    return yes;
}

void WindowAdvice::offerHelpLater()
{
    // A repeated request does not push the offer back: asked at 0 ms and again at 3000 ms, the
    // panel still comes at 5000 ms.
    if (!m_helpTimer.isActive())
        m_helpTimer.start();
}

void WindowAdvice::offerHelp()
{
    // This class writes needNoHelp but does not test it, so a caller that wants a single offer has
    // to read it before asking for one.
    if (m_services.defaults) {
        QMutexLocker lock(m_services.defaultsLock);
        m_services.defaults->set(QStringLiteral("needNoHelp"), true);
    }
    // The panel is kept and reused. Connecting inside this block keeps a second offer from adding
    // a second connection, which would open the help twice for one click.
    if (!m_panel) {
        m_panel = new KstvHelpOfferPanel(m_services.window);
        connect(m_panel, &KstvHelpOfferPanel::helpRequested, this, &WindowAdvice::visitHelp);
    }
    // The size must be settled before centring, which uses half of it: a 200 by 100 panel has its
    // centre at (99, 49), so for a window centred on (500, 400) it moves to (401, 351).
    m_panel->adjustSize();
    if (m_services.window) {
        const QRect frame = m_services.window->frameGeometry();
        m_panel->move(frame.center() - m_panel->rect().center());
    }
    m_panel->show();
    m_panel->raise();
}

bool WindowAdvice::handleAuthenticationButton(bool on)
{
    // Switching off needs no warning; false is also the state the checkbox should then have.
    if (!on)
        return false;
    KstvAlert alert;
    alert.message = localised(QStringLiteral("Warning - Authentication"), Localiser::kestrovanTable);
    alert.informativeText = localised(
        QStringLiteral("By switching on this option it is possible to cause damage to your website including deleting "
                       "pages. \r\rIf possible use an account that has read access to the site but is unable to make "
                       "changes.\r\rMake sure that your site is backed up and that you are prepared to restore if "
                       "necessary. \r\rAre you sure you know what you are doing and do you want to continue?"),
        Localiser::kestrovanTable);
    alert.buttons = QStringList { localised(QStringLiteral("Cancel")), localised(QStringLiteral("Continue")) };
    // "Cancel" is the default, so only an explicit "Continue", index 1, lets the option stay on.
    alert.defaultButton = 0;
    return m_services.runAlert && m_services.runAlert(alert) == 1;
}

void WindowAdvice::showServicePlaceholderPanel()
{
    KstvAlert alert;
    alert.message = QStringLiteral("Support contract");
    alert.informativeText = QStringLiteral(
        "You don't need to pay for a support contract to get top-quality support. However, a paid support contract "
        "enables us to spend the time giving you support and advice where that goes beyond problems with the "
        "software itself, such as helping to interpret the results or investigating matters with the website, or "
        "even running the scan on an agreed schedule and supplying the reports");
    alert.buttons = QStringList { localised(QStringLiteral("Cancel")), QStringLiteral("Find out more") };
    alert.defaultButton = 0;
    if (m_services.runAlert && m_services.runAlert(alert) != 0)
        visit(KstvWebPages::Page::SupportContract);
}

void WindowAdvice::visitHelp()
{
    // A missing callback and one that names no pane both give an empty optional, which is passed
    // on to helpUrl.
    const std::optional<MainPane> pane = m_services.paneInView ? m_services.paneInView() : std::nullopt;
    open(KstvHelpBook::helpUrl(m_helpFolders, pane));
}

void WindowAdvice::visitHelpPDF() { open(KstvHelpBook::pdfUrl(m_helpFolders)); }

void WindowAdvice::visit(KstvWebPages::Page page) { open(KstvWebPages::url(page)); }

void WindowAdvice::open(const QUrl& url)
{
    if (Workspace::openUrl(url))
        return;
    KstvAlert alert;
    alert.message = localised(QStringLiteral("No web browser could be started"));
    // A local file is shown as a plain path, such as /opt/help/index.html, and other addresses in
    // full.
    alert.informativeText
        = localised(QStringLiteral("The page is at %1")).arg(url.isLocalFile() ? url.toLocalFile() : url.toString());
    alert.buttons = QStringList { localised(QStringLiteral("OK")) };
    if (m_services.runAlert)
        m_services.runAlert(alert);
}

#include "moc_WindowAdvice.cpp"
