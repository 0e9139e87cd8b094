#pragma once

#include "sites/KstvPaneActions.h"

class KstvSitesListModel;
class KstvSitesPane;
class QSplitter;

/// The folder table and the sites list of the sites pane as the folder view drives them.
class SitesPaneSplit final : public KstvFolderSplit {
public:
    SitesPaneSplit(KstvSitesPane& pane, KstvSitesListModel& list);

    bool isLeftHidden() const override;
    int leftWidth() const override;
    int totalWidth() const override;
    void setLeftHidden(bool hidden) override;
    void setLeftWidth(int width) override;
    void selectFolderRow(int row) override;
    int selectedFolderRow() const override;

private:
    KstvSitesPane& m_pane;
    KstvSitesListModel& m_list;
    QSplitter* m_splitter = nullptr;
};
