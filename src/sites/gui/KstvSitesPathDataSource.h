#pragma once

#include "sites/KstvPathSegments.h"
#include "views/QBPathManagerDataSource.h"

#include <QPointer>

#include <functional>

class KstvSitesListModel;

/// The main window's path bar segments: folder or sites list, current site and the pane in view.
/// Segments call the slot of the pane switcher named by the segment (e.g. `showSites(QObject*)`).
class KstvSitesPathDataSource final : public QBPathManagerDataSource {
public:
    explicit KstvSitesPathDataSource(KstvSitesListModel& list);

    /// The pane switcher whose slots the segments call.
    void setTabView(QObject* tabView) { m_tabView = tabView; }
    /// The pane in view.
    void setTabInView(std::function<std::optional<MainPane>()> tabInView) { m_tabInView = std::move(tabInView); }
    /// The crawl controller's finish action (a page search makes the results pane its own).
    void setFinishAction(std::function<FinishAction()> action) { m_finishAction = std::move(action); }

    KstvPathSegments::State state() const;
    int numberOfSegments() override;
    QBPathManagerItem itemForSegmentAtIndex(int index) override;

private:
    QImage imageNamed(const QString& name) const;

    KstvSitesListModel& m_list;
    QPointer<QObject> m_tabView;
    std::function<std::optional<MainPane>()> m_tabInView;
    std::function<FinishAction()> m_finishAction;
};
