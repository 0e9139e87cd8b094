#pragma once

#include "sites/KstvPaneActions.h"

#include <QObject>

class KstvSitesListModel;
class KstvSitesPane;
class QSplitter;

/// The folder table and the sites list of the sites pane as the folder view drives them. The
/// divider keeps the limits of the window's main split view however it is moved or resized.
class SitesPaneSplit final : public QObject, public KstvFolderSplit {
public:
    SitesPaneSplit(KstvSitesPane& pane, KstvSitesListModel& list);

    bool isLeftHidden() const override;
    int leftWidth() const override;
    int totalWidth() const override;
    void setLeftHidden(bool hidden) override;
    void setLeftWidth(int width) override;
    void selectFolderRow(int row) override;
    int selectedFolderRow() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLimits();

    KstvSitesPane& m_pane;
    KstvSitesListModel& m_list;
    QSplitter* m_splitter = nullptr;
};
