#pragma once

#include "views/core/LinkCells.h"
#include "views/core/LinkFilter.h"
// Complete for the signals that carry records.
#include "model/KstvUrl.h"
#include "model/ModelSettingsBinding.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <vector>

class ByLinkModel;
class ByPageModel;
class ByStatusLinksModel;
class ColumnChooserButton;
class Defaults;
class FlatLinksModel;
class KstvLinkInstance;
class LinkResultsModel;
class OccurrenceSource;
class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QAction;
class ResultTreeView;

/// The link-results pane of a site window: the by-link, by-page, by-status and flat views as
/// sub-tabs, with the search field, the filter pop-up, the bad-links-only box and each view's
/// "Columns" pull-down.
///
/// The search runs as the person types (after a short pause); only the view in front filters at
/// once, the others when they come to the front. Reloads asked for while a scan runs are gathered
/// and done a few times a second at most.
class LinkResultsPane final : public QWidget {
    Q_OBJECT
public:
    /// The link-results view kinds, in the order of the sub-tabs.
    enum class View { ByLink = 0, ByPage = 1, ByStatus = 2, Flat = 3 };

    explicit LinkResultsPane(Defaults& defaults, QWidget* parent = nullptr);
    ~LinkResultsPane() override;

    /// The finished scan's collections: its URL records in order of discovery, its page records
    /// (one per actual URL) and every link occurrence. The records must outlive the pane's use of
    /// them: `clear()` comes before they go.
    void setResults(std::vector<KstvUrl*> records, std::vector<KstvUrl*> pages, const OccurrenceSource* occurrences);
    /// Empties every view and resets the search, the filter and the bad-only box.
    void clear();
    /// Asks for the views to show the records as they are now; gathered with other requests.
    void scheduleReload();
    /// Does a pending reload now.
    void reloadNow();

    /// Offers the "http: links" item in the filter pop-up, once, without selecting it: the person
    /// picks it to see the http links an https scan met. It goes when the next scan starts.
    void filterRogueHttp();
    /// The filter the controls ask for.
    LinkFilter currentFilter() const;
    /// Filters the view in front now (the search field's pause skipped).
    void filterNow();

    View frontView() const;
    void setFrontView(View view);
    ResultTreeView* treeView(View view) const;
    QAbstractItemModel* model(View view) const;
    LinkResultsModel* resultsModel(View view) const;
    ColumnChooserButton* columnChooser(View view) const;
    QLineEdit* searchField() const { return m_search; }
    QComboBox* filterPopUp() const { return m_filterPopUp; }
    QCheckBox* badOnlyBox() const { return m_badOnly; }
    QComboBox* groupingPopUp() const { return m_grouping; }

    /// Brings the by-link view forward with its "Redir count" column shown, the records with the
    /// most redirect hops first.
    void showRedirectChains();

    /// Copies what the front view's selection asks for to the clipboard.
    void copySelection();
    /// What the link-row commands "Copy URL", "Copy Appears On URL" and "Copy Redirect" copy.
    enum class OccurrenceText { LinkUrl, AppearsOn, Redirect };
    /// Copies that text of the link occurrence in the front view's current row; nothing for a row
    /// of another kind.
    void copyOccurrenceText(OccurrenceText text);
    /// Writes the flat view's bad links with its visible columns; false (logged) on failure.
    bool exportFlatBadLinks(const QString& path);

    /// The records the front view's selection names for mark as fixed and recheck.
    QList<KstvUrl*> selectedRecords() const;
    /// The record of the front view's current row (an occurrence row names its target); null
    /// when there is none.
    KstvUrl* currentRecord() const;
    /// The front view shows a row for `record` under its current filter.
    bool showsRecord(const KstvUrl* record) const;
    /// Makes the front view's first row of `record` the current and only selected row, scrolled
    /// into sight; false when the view has no row for it.
    bool selectRecord(const KstvUrl* record);
    /// The link occurrence the front view's current row shows; null for a row of another kind.
    const KstvLinkInstance* currentOccurrence() const;

Q_SIGNALS:
    void markAsFixedRequested(const QList<KstvUrl*>& records);
    void recheckRequested(const QList<KstvUrl*>& records);
    /// A double-click or "Inspect" on a row asks for the link inspector of its record.
    void inspectRequested(KstvUrl* record);
    /// A double-click or "Inspect" on a page row of the by-page view asks for its page inspector.
    void inspectPageRequested(KstvUrl* page);
    /// "Show Route" on a link occurrence row asks for the route to that link.
    void routeRequested(const KstvLinkInstance* occurrence);
    /// A view was filtered or reloaded.
    void viewsUpdated();

private:
    struct Tab {
        ResultTreeView* tree = nullptr;
        ColumnChooserButton* chooser = nullptr;
        QAbstractItemModel* model = nullptr;
        LinkResultsModel* results = nullptr;
        bool stale = false;
    };

    QWidget* makeTab(View view, QAbstractItemModel* model, LinkResultsModel* results, int chooserKind);
    void buildMenus();
    /// Shows the link-row commands the front view offers.
    void fitMenusToFrontView();
    void readOptions();
    void filterChanged();
    void refreshFront();
    void exportFlatBadLinksWithDialog();
    void inspectRow(const LinkResultsModel& results, const QModelIndex& index);
    QModelIndex rowOf(View view, const KstvUrl* record) const;

    Defaults& m_defaults;
    ByLinkModel* m_byLink = nullptr;
    ByPageModel* m_byPage = nullptr;
    ByStatusLinksModel* m_byStatus = nullptr;
    FlatLinksModel* m_flat = nullptr;
    std::array<Tab, 4> m_tabs;
    QTabWidget* m_tabWidget = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_filterPopUp = nullptr;
    QCheckBox* m_badOnly = nullptr;
    QComboBox* m_grouping = nullptr;
    QMenu* m_recordMenu = nullptr;
    QMenu* m_linkMenu = nullptr;
    QMenu* m_multipleMenu = nullptr;
    QAction* m_copyLinkUrl = nullptr;
    QAction* m_copyAppearsOn = nullptr;
    QAction* m_copyRedirect = nullptr;
    QTimer m_searchPause;
    QTimer m_reloadGate;
    bool m_reloadPending = false;
    LinkViewOptions m_options;
    // The status texts, colours and bad rule the views show follow the window's preferences: a
    // change reaches the views' next paint.
    ModelSettingsBinding m_display;
};
