#pragma once

#include "model/FinishAction.h"
#include "sites/KstvSiteRowAction.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class KstvConfigManager;
class KstvCrawlControl;
class KstvMainPanes;
class KstvScanPanels;
class KstvSiteRowView;
class KstvSitesListModel;

/// What the user does to a site from the sites pane: make it current, scan it (plain, with the
/// end-of-scan actions, continued after a pause), show or clear its data, open the panels and page
/// tools, create, copy, edit and delete sites, and flip four settings from the row's menu.
///
/// The site manager's handlers as a role object: it works on the manager, the list model, the
/// window's crawl control and main panes, and on the current row through `KstvSiteRowView`.
class KstvSiteActions final : public QObject {
    Q_OBJECT
public:
    KstvSiteActions(KstvConfigManager& manager, KstvSitesListModel& list, KstvCrawlControl& crawl, KstvMainPanes& panes,
        QObject* parent = nullptr);
    ~KstvSiteActions() override;

    KstvScanPanels& panels() { return *m_panels; }
    /// How to find the view of a list row that the table has made (null when it has none).
    void setRowViewLookup(std::function<KstvSiteRowView*(int row)> lookup) { m_rowViewLookup = std::move(lookup); }
    KstvSiteRowView* currentRowView() const;

    /// A button or menu item of a row was used.
    void handleRowAction(KstvSiteRowAction action, int row);

    /// The current site changed: a new thumbnail is asked for and the rule tables follow it.
    void URLSelected();
    /// The row's four mirror items take the current site's stored switches.
    void hookUpBasicSettings(KstvSiteRowView* view);
    void updateActionButtonsForContext(KstvSiteRowView* view, int row);
    /// The current row (if made) is wired again; the main panes call it when the sites pane shows.
    void userDidSwitchBackToSettings();

    void userDidPressNewScanButton();
    void userDidPressWithActionsButton();
    void userDidPressContinueScanButton();
    /// `row` is the row whose button was pressed.
    void userDidPressShowDataButton(int row);
    void userDidPressClearDataButton();
    void userDidPressSearchSiteButton();
    void userDidPressOrphanButton();
    void userDidPressPlainifyButton();
    void userDidPressPageWeightButton();
    void userDidPressCopyConfigButton();
    void userDidPressSettingsButton();

    void userDidSelectThisPageOnly();
    void userDidSelectCheckImages();
    void userDidSelectLinkedFiles();
    void userDidSelectCheckSpelling();
    void userDidSelectCheckGrammar();
    /// The current row's mirror items take the settings form's check boxes (the settings pane was
    /// left).
    void updateButtonMirrors();

    /// Asks the window for the new-site sheet unless the scanning pane shows.
    void beginNewDialog();
    /// The new-site sheet's OK: an empty URL only beeps (the copied settings stay remembered).
    void newSheetOK(const QString& urlText, const QString& nameText);
    void newSheetCancel();
    /// Makes a site (from the copied settings, else blank ones) and makes it current; ignored
    /// while a scan runs. Answers the new id, "" when nothing was made.
    QString newURL(const QString& urlText, const QString& nameText);
    /// Deletes the current site (or the only listed one) after the user confirms; ignored while a
    /// scan runs.
    void deleteURL();
    /// Opens the editing of the current row's name and starting URL, or ends an open one.
    void editURL();
    /// Stores the edited name and starting URL and closes the editing.
    void endEditingURL();
    void refreshExpandedRow();

    bool dataAvailableForSiteId(const QString& siteId) const;
    bool dataAvailableForLinks(const QString& siteId) const;
    /// End-of-scan notice from the crawl; nothing follows from it here.
    void weHaveNewData() { }

    /// The site whose settings the next new site copies.
    const std::optional<QVariantMap>& copyingSettings() const { return m_copyingSettings; }

Q_SIGNALS:
    /// The table should redraw that row.
    void rowNeedsRefresh(int row);
    void pathNeedsReload();
    /// The window names itself after the site just made or edited.
    void windowTitleShouldChange(const QString& title);

private:
    struct Flip;
    void flip(const Flip& flip);
    void startScan(FinishAction action);
    /// The sites list shows the collection again, on a later pass of the event loop.
    void reloadData();

    KstvConfigManager& m_manager;
    KstvSitesListModel& m_list;
    KstvCrawlControl& m_crawl;
    KstvMainPanes& m_panes;
    KstvScanPanels* m_panels = nullptr;
    std::function<KstvSiteRowView*(int row)> m_rowViewLookup;
    std::optional<QVariantMap> m_copyingSettings;
};
