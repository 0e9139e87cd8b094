#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class KstvConfigManager;

/// The sitemap-rules table of the settings pane: one row per rule, its `contains`, `priority` and
/// `update` texts editable in place and its `match` flag a checkbox that toggles on each click.
class KstvRulesSitemapModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit KstvRulesSitemapModel(KstvConfigManager& manager, QObject* parent = nullptr);

    /// Column identifiers, in display order: "contains", "priority", "update", "match".
    static const QStringList& columnIdentifiers();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void reload();

private:
    bool isMatchColumn(const QModelIndex& index) const;

    KstvConfigManager& m_manager;
};
