#pragma once

#include <QObject>
#include <QPointer>

class KstvNewSiteSheet;
class KstvOrphanCheckSheet;
class KstvPageSearchSheet;
class KstvSiteActions;
class QWidget;

/// The site sheets of one window, made when first wanted. The window's `KstvSiteManagerUi`
/// forwards `beginNewSite`, `beginOrphanSheet` and `beginPageSearchSheet` here.
class KstvSiteSheets final : public QObject {
    Q_OBJECT
public:
    KstvSiteSheets(KstvSiteActions& actions, QWidget* window);
    ~KstvSiteSheets() override;

    void beginNewSite(const QString& urlText);
    void beginOrphanSheet();
    void beginPageSearchSheet();

    KstvNewSiteSheet* newSiteSheet();
    KstvOrphanCheckSheet* orphanSheet();
    KstvPageSearchSheet* pageSearchSheet();

private:
    KstvSiteActions& m_actions;
    QPointer<QWidget> m_window;
    QPointer<KstvNewSiteSheet> m_newSite;
    QPointer<KstvOrphanCheckSheet> m_orphan;
    QPointer<KstvPageSearchSheet> m_pageSearch;
};
