/*
 * Opens, tracks and closes the link and page inspector windows, and carries out the actions they
 * ask for. Each registry holds at most one window per record through a guarded pointer, so asking
 * again raises the open one. Work outside the windows goes through the services given at
 * construction, some of which are optional and are tested before use. Rechecks are owned here
 * under a number, and closeAll() must run before the records are freed, since windows and rechecks
 * point into them.
 */
#include "views/inspectors/KstvInspectors.h"

#include "crawl/KstvRechecker.h"
#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "model/UrlStrings.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Url.h"
#include "sites/ScanSettings.h"
#include "views/inspectors/KstvLinkInspectorWindowController.h"
#include "views/inspectors/KstvPageInspectorWindowController.h"
#include "views/inspectors/KstvRouteWindow.h"
#include "views/inspectors/core/KstvRouteBuilder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The size is settled first because the position is worked out from it.
void centreAndRaise(QWidget& window)
{
    window.adjustSize();
    const QScreen* screen = window.parentWidget() ? window.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = window.frameGeometry();
        // On an available area of 1920 by 1040 at the origin, a 400 by 300 frame is centred on
        // (959, 519), which puts its corner at (760, 370).
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    window.raise();
    window.activateWindow();
}

// Null both for a record never shown and for one whose window has gone but whose entry remains.
template <typename Window> Window* liveOf(const QHash<const KstvUrl*, QPointer<Window>>& windows, const KstvUrl* record)
{
    const auto it = windows.constFind(record);
    return it == windows.constEnd() ? nullptr : it->data();
}

/// The open window of `record` brought to the front, or a new one; the registry forgets a window
/// when it is released.
template <typename Window>
Window* showOrRaise(
    QHash<const KstvUrl*, QPointer<Window>>& windows, KstvUrl* record, KstvInspectors& owner, QWidget* parent)
{
    if (!record)
        return nullptr;
    // An open window is raised where it stands and not centred again, so the user's placement is
    // kept.
    if (Window* open = liveOf(windows, record)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* made = new Window(owner, record, parent);
    windows.insert(record, made);
    // The guarded pointer is already null when destroyed is emitted. Testing it keeps the entry if
    // a new window for the same record has taken the old one's place. With the owner as context,
    // the connection ends before the registry it refers to can dangle.
    QObject::connect(made, &QObject::destroyed, &owner, [&windows, record] {
        auto it = windows.find(record);
        if (it != windows.end() && it->isNull())
            windows.erase(it);
    });
    centreAndRaise(*made);
    return made;
}

} // namespace

KstvInspectors::KstvInspectors(QWidget* window, Services services)
    : m_window(window)
    , m_services(std::move(services))
{
    Q_ASSERT_X(m_services.defaults, "KstvInspectors", "inspectors need the user defaults");
    if (!m_services.openUrl)
        m_services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!m_services.beep)
        m_services.beep = [] { QApplication::beep(); };
    if (!m_services.duplicates)
        m_services.duplicates = [](KstvUrl*) { return QList<KstvUrl*>(); };
}

KstvInspectors::~KstvInspectors()
{
    closeAll();
    // Rechecks still running are cancelled with their requests.
    m_rechecks.clear();
}

KstvLinkInspectorWindowController* KstvInspectors::showInspector(KstvUrl* record)
{
    Log::line(2, QStringLiteral("showInspector:"));
    return showOrRaise(m_linkInspectors, record, *this, m_window);
}

KstvPageInspectorWindowController* KstvInspectors::showPageInspector(KstvUrl* page)
{
    return showOrRaise(m_pageInspectors, page, *this, m_window);
}

KstvLinkInspectorWindowController* KstvInspectors::linkInspectorFor(const KstvUrl* record) const
{
    return liveOf(m_linkInspectors, record);
}

KstvPageInspectorWindowController* KstvInspectors::pageInspectorFor(const KstvUrl* page) const
{
    return liveOf(m_pageInspectors, page);
}

// Counts only live windows, so an entry whose window has gone adds nothing.
int KstvInspectors::openInspectorCount() const
{
    int count = 0;
    for (const auto& inspector : m_linkInspectors)
        count += inspector ? 1 : 0;
    for (const auto& inspector : m_pageInspectors)
        count += inspector ? 1 : 0;
    return count;
}

// Only link inspectors are told; page inspectors keep what they show.
void KstvInspectors::refreshAll()
{
    for (const auto& inspector : std::as_const(m_linkInspectors)) {
        if (inspector)
            inspector->shouldUpdateStatus();
    }
}

void KstvInspectors::closeAll()
{
    // Deleted at once, not on a later pass: the records they show may be freed right after.
    const auto links = m_linkInspectors.values();
    // The windows are copied out and the registries emptied before any deletion, because each
    // deletion runs the destroyed handler, which would otherwise erase from a registry during the
    // walk.
    const auto pages = m_pageInspectors.values();
    m_linkInspectors.clear();
    m_pageInspectors.clear();
    for (const auto& inspector : links)
        delete inspector.data();
    for (const auto& inspector : pages)
        delete inspector.data();
    // Deleting through the guarded pointer leaves it null, so the next locate() makes a new route
    // window.
    delete m_route.data();
    // A recheck of a record about to be freed must not write into it.
    m_rechecks.clear();
}

void KstvInspectors::locate(KstvUrl* target, int index)
{
    if (!target)
        return;
    // One route window serves all targets and is made on first use. It has to exist before the
    // route is built, since the route's colours follow the window's appearance.
    if (!m_route) {
        m_route = new KstvRouteWindow(m_window);
        connect(m_route, &KstvRouteWindow::addressClicked, this, [this](const QUrl& url) { m_services.openUrl(url); });
    }
    const std::optional<QString> route = KstvRouteBuilder::locate(*target, index, displaySettings(),
        m_route->isDark() ? KstvRouteBuilder::Appearance::Dark : KstvRouteBuilder::Appearance::Light);
    if (!route)
        return;
    m_route->showRoute(*route);
}

void KstvInspectors::locateOccurrence(const KstvLinkInstance* occurrence)
{
    if (!occurrence || !occurrence->target())
        return;
    // The position among the target's inbound occurrences is what locate() expects; -1 means the
    // target does not list this occurrence, and nothing is shown.
    const int index = int(occurrence->target()->getInboundInstances().indexOf(occurrence));
    if (index >= 0)
        locate(occurrence->target(), index);
}

void KstvInspectors::highlight(KstvUrl* target, int index)
{
    // With 3 occurrences, the indexes 0 to 2 are accepted and 3 is refused.
    if (!target || !m_services.highlight || index < 0 || index >= target->occurrencesCount())
        return;
    const QString page = target->getActualUrlOfInstanceAtIndex(index);
    Log::line(1, QStringLiteral("highlighting  %1 in %2").arg(target->getActualLinkUrl(), page));
    m_services.highlight(target, page);
}

void KstvInspectors::inspectNextBadLink(KstvLinkInspectorWindowController* inspector)
{
    if (!inspector)
        return;
    // The next record is looked up while the inspector still shows the current one. When there is
    // none, the beep is the only answer and the window stays open.
    KstvUrl* next = m_services.nextBadAfter ? m_services.nextBadAfter(inspector->lcurl()) : nullptr;
    if (!next) {
        beep();
        return;
    }
    // The old window is closed before the next opens, and the inspector is not touched after that.
    inspector->prepareForWindowClose();
    inspector->close();
    showInspector(next);
}

// Answers the number by which forgetSpinner() later finds the recheck, or 0 when there is no
// record and nothing was started.
quint64 KstvInspectors::startRecheck(KstvUrl* record, std::function<void(bool)> spinner)
{
    if (!record)
        return 0;
    const quint64 id = ++m_lastRecheck;
    // The recheck uses the scan's settings, or default-constructed ones when no scan supplies any.
    const std::shared_ptr<const ScanSettings> settings = m_services.scanSettings ? m_services.scanSettings() : nullptr;
    auto owned = std::make_unique<KstvRechecker>(
        record, std::move(spinner), settings ? *settings : ScanSettings(), m_services.checkListener);
    KstvRechecker* rechecker = owned.get();
    // The recheck is registered and its end handler set before go(), so that even one ending at
    // once is found by recheckEnded().
    m_rechecks.emplace(id, std::move(owned));
    rechecker->setOnEnded([this, id](KstvRechecker*) { recheckEnded(id); });
    rechecker->go();
    return id;
}

// A number that has already ended, or was dropped by closeAll(), is ignored, so the service hears
// of a recheck at most once.
void KstvInspectors::recheckEnded(quint64 recheck)
{
    auto it = m_rechecks.find(recheck);
    if (it == m_rechecks.end())
        return;
    // Taken out of the map before the service is called, so the service sees the recheck as over,
    // while this pointer keeps it alive until its record has been read.
    std::unique_ptr<KstvRechecker> ended = std::move(it->second);
    m_rechecks.erase(it);
    if (m_services.recheckAnswered)
        m_services.recheckAnswered(ended->lcurl());
}

// For a window that goes away while its recheck runs: the recheck carries on without the
// indicator.
void KstvInspectors::forgetSpinner(quint64 recheck)
{
    auto it = m_rechecks.find(recheck);
    if (it != m_rechecks.end())
        it->second->forgetProgIndicator();
}

void KstvInspectors::openAddress(const QString& text, Escape escape)
{
    // The text is tried as it stands first, and escaped only if that fails, so an address that
    // already contains %20 and parses is not escaped a second time.
    std::optional<Url> url = Url::parse(text);
    if (!url && escape == Escape::Yes)
        url = Url::parse(UrlStrings::encodedURLString(text));
    if (!url) {
        Log::line(1, QStringLiteral("not a web address: %1").arg(text));
        return;
    }
    // Strict mode keeps QUrl from repairing the address by its own rules.
    m_services.openUrl(QUrl(url->absoluteString(), QUrl::StrictMode));
}

void KstvInspectors::beep() { m_services.beep(); }

void KstvInspectors::markAsFixed(KstvUrl* record)
{
    if (!record)
        return;
    // The status is set before the service runs, so whatever the service updates or redraws sees
    // the record as fixed.
    record->setStatus(UrlStatus::of(UrlStatus::Kind::UserMarkedFixed));
    if (m_services.markAsFixed)
        m_services.markAsFixed(record);
}

QList<KstvUrl*> KstvInspectors::duplicatesOf(KstvUrl* page)
{
    return page ? m_services.duplicates(page) : QList<KstvUrl*>();
}

// Read from the defaults at each call, so a changed preference takes effect at the next use.
ModelSettings KstvInspectors::displaySettings() const { return ModelSettings::fromDefaults(*m_services.defaults); }

bool KstvInspectors::displayPageTitle() const
{
    return m_services.defaults->integer(QStringLiteral("displayPageTitle")) != 0;
}

KstvRouteWindow* KstvInspectors::routeWindow() const { return m_route.data(); }

#include "moc_KstvInspectors.cpp"
