#pragma once

#include "sites/KstvPathSegments.h"

#include <QList>
#include <QObject>

#include <functional>

class KstvMainPanes;
class KstvSitesListModel;

/// The sites pane's split view as the folder view needs it: a left part holding the folder table
/// and the sites list on the right.
class KstvFolderSplit {
public:
    virtual ~KstvFolderSplit() = default;
    virtual bool isLeftHidden() const = 0;
    /// The left part's width now (0 while hidden).
    virtual int leftWidth() const = 0;
    /// The width of the whole split view.
    virtual int totalWidth() const = 0;
    virtual void setLeftHidden(bool hidden) = 0;
    /// Places the divider so that the left part is this wide, and lets the split view adjust.
    virtual void setLeftWidth(int width) = 0;
    /// Selects a row of the folder table the way a click would.
    virtual void selectFolderRow(int row) = 0;
    virtual int selectedFolderRow() const = 0;
};

/// Who asks for a folder-view switch: code (set-up, a menu with no control) or a control.
enum class KstvFolderViewRequest { FromCode, FromControl };

/// The site manager's share of the main window's navigation: the pane-switching actions, the path
/// bar's segments for the window's state, and the folder view of the sites pane.
///
/// Main thread only.
class KstvPaneActions final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultFolderViewWidth = 250;
    /// The folder view keeps at least 192 points and leaves the sites list at least 770, the
    /// limits of the window's main split view.
    static constexpr int minimumFolderViewWidth = 192;
    static constexpr int minimumSitesListWidth = 770;

    explicit KstvPaneActions(KstvSitesListModel& list, QObject* parent = nullptr);

    void setMainPanes(KstvMainPanes* panes) { m_panes = panes; }
    KstvMainPanes* mainPanes() const { return m_panes; }
    void setFolderSplit(KstvFolderSplit* split) { m_split = split; }
    /// Rebuilds the path bar (called on a later pass of the main loop).
    void setPathReloader(std::function<void()> reload) { m_reloadPath = std::move(reload); }
    /// Brings the window to the front and makes it key (the settings action does).
    void setWindowRaiser(std::function<void()> raise) { m_raiseWindow = std::move(raise); }
    /// The crawl controller's finish action (after a page search the sitemap pane shows it).
    void setFinishAction(std::function<FinishAction()> action) { m_finishAction = std::move(action); }

    // Pane switching: each asks the main tab view, which does nothing when the pane already shows.
    void showSites();
    void showSettings();
    void showResultsChoice();
    void showScanning();

    /// Asks for a path-bar rebuild on a later pass of the main loop; several requests made before
    /// it runs give one rebuild.
    void refreshPath();

    KstvPathSegments::State pathState() const;
    /// The segment ids for the window's state, left to right.
    QList<int> getSegmentNames() const;
    int numberOfSegments() const;
    /// The segment at that index; a segment with no title and no action outside the range.
    KstvPathSegments::Segment segmentAtIndex(int index) const;

    // Folder view.

    void openFolderView();
    /// From a control while folder mode is already off, only logs.
    void closeFolderView(KstvFolderViewRequest request);
    void forceFolderViewClosed();
    void hideLeftSubView();
    void showLeftSubView();
    bool shouldHideDivider() const;
    /// The left part's width when it was last hidden; 0 until then.
    int lastLeftWidth() const { return m_lastLeftWidth; }
    /// A wanted folder-view width kept within what the split view's width allows.
    static int clampedLeftWidth(int wanted, int totalWidth);

private:
    bool folderMode() const;
    void setFolderMode(bool on);
    void closeSteps();
    void listChanged();

    KstvSitesListModel& m_list;
    KstvMainPanes* m_panes = nullptr;
    KstvFolderSplit* m_split = nullptr;
    std::function<void()> m_reloadPath;
    std::function<void()> m_raiseWindow;
    std::function<FinishAction()> m_finishAction;
    int m_lastLeftWidth = 0;
    bool m_pathReloadQueued = false;
};
