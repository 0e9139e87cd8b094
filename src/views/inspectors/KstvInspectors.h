#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <unordered_map>

class CheckListener;
class Defaults;
class KstvLinkInspectorWindowController;
class KstvLinkInstance;
class KstvPageInspectorWindowController;
class KstvRechecker;
class KstvRouteWindow;
class KstvUrl;
class QWidget;
struct ModelSettings;
struct ScanSettings;

/// The inspectors of one site window, and the window-side services they act through.
///
/// There is at most one link inspector and one page inspector per record: opening one that is
/// already open brings it to the front. Inspectors are windows of the site window; each is
/// released when it is closed, and the registry forgets it then. Rechecks started from inspectors
/// belong to the registry, so a recheck outlives the inspector that started it (its answer still
/// updates the record) without ever touching a closed window.
///
/// Records must outlive the inspectors that show them: whoever frees a scan's records calls
/// `closeAll` first. Main thread only.
class KstvInspectors final : public QObject {
    Q_OBJECT
public:
    struct Services {
        /// Settings the inspectors read (required).
        Defaults* defaults = nullptr;
        /// The settings of the scan the records belong to, which a recheck asks with
        /// (without it, with the defaults of `ScanSettings`).
        std::function<std::shared_ptr<const ScanSettings>()> scanSettings;
        /// Opens an address in the default browser (default: the desktop's).
        std::function<void(const QUrl&)> openUrl;
        /// The system beep (default: the application's).
        std::function<void()> beep;
        /// The user marked the record as fixed: its status is "200 user marked fixed" already;
        /// the owner drops its bad flag and redraws the result views.
        std::function<void(KstvUrl*)> markAsFixed;
        /// A recheck answered: the owner re-derives the record's bad flag and count and redraws
        /// the result views.
        std::function<void(KstvUrl*)> recheckAnswered;
        /// The next bad record after the given one (null: from the first) in discovery order.
        std::function<KstvUrl*(const KstvUrl*)> nextBadAfter;
        /// Hears at once of the new status a recheck gave a record (it keeps the bad flags).
        CheckListener* checkListener = nullptr;
        /// The page's possible duplicates (default: none).
        std::function<QList<KstvUrl*>(KstvUrl*)> duplicates;
        /// Opens a marked copy of the page at the given address with the record's link
        /// highlighted; without it the inspectors offer no highlighting.
        std::function<void(KstvUrl*, const QString&)> highlight;
    };

    /// `window` is the site window that owns the inspector windows.
    KstvInspectors(QWidget* window, Services services);
    ~KstvInspectors() override;

    /// Opens the link inspector of `record`, or brings its open one to the front.
    KstvLinkInspectorWindowController* showInspector(KstvUrl* record);
    /// Opens the page inspector of `page`, or brings its open one to the front.
    KstvPageInspectorWindowController* showPageInspector(KstvUrl* page);
    /// The open link inspector of `record`; null when none.
    KstvLinkInspectorWindowController* linkInspectorFor(const KstvUrl* record) const;
    KstvPageInspectorWindowController* pageInspectorFor(const KstvUrl* page) const;
    int openInspectorCount() const;
    /// Every open link inspector shows its own record's status again (after rechecks that did not
    /// go through an inspector, such as a view's recheck of its selection).
    void refreshAll();
    /// Closes every inspector and the route window (the scan's records are about to go).
    void closeAll();

    /// Shows the route to the occurrence at `index` of `target`'s inbound list in the route
    /// window; nothing when there is no such occurrence or it has no page.
    void locate(KstvUrl* target, int index);
    /// The route to `occurrence` (found by identity in its target's inbound list).
    void locateOccurrence(const KstvLinkInstance* occurrence);
    /// Highlights the link to `target` on the page of its occurrence at `index`.
    void highlight(KstvUrl* target, int index);
    bool canHighlight() const { return bool(m_services.highlight); }
    /// Null until a route was shown.
    KstvRouteWindow* routeWindow() const;

    /// The next-bad-link button of `inspector`: closes it and inspects the next bad record; at the
    /// end of the scan, a beep and the inspector stays.
    void inspectNextBadLink(KstvLinkInspectorWindowController* inspector);

    /// Requests `record` again; `spinner` animates while it runs. The answer posts
    /// "KstvUrlStatusUpdated", then `recheckAnswered` runs.
    /// Answers the recheck's id.
    quint64 startRecheck(KstvUrl* record, std::function<void(bool)> spinner);
    /// The recheck's spinner is going away: later answers animate nothing. An id of a recheck that
    /// has ended (or 0) is ignored.
    void forgetSpinner(quint64 recheck);
    int runningRecheckCount() const { return int(m_rechecks.size()); }

    /// Opens `text` as an address; a text that does not parse is percent-encoded and tried again
    /// when `escape` is set, else nothing is opened.
    enum class Escape { No, Yes };
    void openAddress(const QString& text, Escape escape);
    void beep();
    void markAsFixed(KstvUrl* record);
    QList<KstvUrl*> duplicatesOf(KstvUrl* page);
    Defaults& defaults() { return *m_services.defaults; }
    /// The display preferences as the defaults hold them now, read each time an inspector fills
    /// its fields.
    ModelSettings displaySettings() const;
    /// The user default "displayPageTitle" read as an integer is not 0.
    bool displayPageTitle() const;

private:
    void recheckEnded(quint64 recheck);

    QPointer<QWidget> m_window;
    Services m_services;
    QHash<const KstvUrl*, QPointer<KstvLinkInspectorWindowController>> m_linkInspectors;
    QHash<const KstvUrl*, QPointer<KstvPageInspectorWindowController>> m_pageInspectors;
    QPointer<KstvRouteWindow> m_route;
    std::unordered_map<quint64, std::unique_ptr<KstvRechecker>> m_rechecks;
    quint64 m_lastRecheck = 0;
};
