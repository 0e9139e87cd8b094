#pragma once

#include "sites/KstvSiteRowAction.h"
#include "sites/KstvSiteRowLayout.h"
#include "sites/gui/qbViewBasedTableViewDelegate.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QVariantMap>

class KstvSitesListModel;
class QBViewBasedTableView;

/// Serves the sites table: makes a row view per listed site, answers heights and focus from the
/// list model, and keeps the table in step with the model's signals.
class KstvSitesTableController final : public QObject, public qbViewBasedTableViewDelegate {
    Q_OBJECT
public:
    KstvSitesTableController(KstvSitesListModel& list, QBViewBasedTableView& table, QObject* parent = nullptr);
    ~KstvSitesTableController() override;

    qint64 numberOfRowsInViewBasedTableView(QBViewBasedTableView* table) override;
    TarvelinSitesTableRow* viewForRow(QBViewBasedTableView* table, qint64 row) override;
    float heightForRow(QBViewBasedTableView* table, qint64 row) override;
    bool isRowOutOfFocus(QBViewBasedTableView* table, qint64 row) override;
    void clickInViewBasedTableView(QObject* sender) override;
    void setDraggingSourceIndex(qint64 row) override { m_sourceIndex = row; }
    qint64 sourceIndex() const { return m_sourceIndex; }

    /// The image a site's row shows: its thumbnail file, else the default icon.
    QPixmap thumbnailFor(const QVariantMap& site) const;
    /// A thumbnail renderer finished for that site: only its row's image changes.
    void thumbnailDidChange(const QString& siteId);
    /// The icon size changed: thumbnails move within a size class, rows are rebuilt across classes.
    void resizeThumbs();
    static void resizeThumbInView(TarvelinSitesTableRow* row, double iconSize);
    /// Fills the last-checked line of a row.
    void setLastModDetailsForRow(TarvelinSitesTableRow* view, qint64 row) const;

Q_SIGNALS:
    void rowActionTriggered(KstvSiteRowAction action, int row);
    /// The current row's view was made: the row buttons and basic-setting items should follow the
    /// site (they depend on the scan state, which the window knows).
    void currentRowViewMade(TarvelinSitesTableRow* view, int row);
    /// Editing of the name or starting URL field of a row finished.
    void rowTextEdited(int row);

private:
    void connectRow(TarvelinSitesTableRow* view, int row);

    KstvSitesListModel& m_list;
    QBViewBasedTableView& m_table;
    /// The table may go first when both are children of one pane.
    QPointer<QBViewBasedTableView> m_tableAlive;
    qint64 m_sourceIndex = 0;
    double m_sizeOfThumbs = -1;
};
