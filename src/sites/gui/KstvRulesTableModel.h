#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class KstvConfigManager;

/// The combined rules table of the settings pane: the ignore, do-not-check, do-not-follow and
/// only-follow lists one after the other, as the site manager answers them. The search string is
/// editable; every other column is read only.
class KstvRulesTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit KstvRulesTableModel(KstvConfigManager& manager, QObject* parent = nullptr);

    /// Column identifiers, in display order: "rulename", "scope", "searchstring".
    static const QStringList& columnIdentifiers();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// The lists changed under the model (another site shown, a rule added).
    void reload();

private:
    KstvConfigManager& m_manager;
};
