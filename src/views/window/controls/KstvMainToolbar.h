#pragma once

#include "views/window/core/KstvToolbarItems.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QToolBar>

#include <functional>

class QAction;

/// A toolbar of the site window, told apart by its identifier: it builds its items from the item
/// table, shows an arrangement of them (the default one until the person customises it), and
/// enables them by the state of the scan. Pressing an item hands its command to the window.
class KstvMainToolbar final : public QToolBar {
    Q_OBJECT
public:
    using Perform = std::function<void(KstvToolbarItems::Command)>;
    /// Whether the window has what a command leads to; empty: every command.
    using Built = std::function<bool(KstvToolbarItems::Command)>;

    /// Items whose command is not `built` are neither shown nor offered, though an arrangement
    /// may name them.
    KstvMainToolbar(const QString& identifier, Perform perform, Built built = {}, QWidget* parent = nullptr);

    QString identifier() const { return m_identifier; }
    /// Shows these items in this order; identifiers that build nothing, and items not built, are
    /// left out.
    void setArrangement(const QStringList& identifiers);
    QStringList arrangement() const { return m_arrangement; }
    /// Enables every item shown by the run flags.
    void validate(KstvToolbarItems::RunFlags flags);
    /// The shown item of that identifier; null when it is not shown.
    QAction* actionFor(const QString& identifier) const;
    /// The bad-links item as last validated; null before.
    QAction* showHideGoodLinksButton() const { return m_showHideGoodLinks; }
    /// Opens the customisation dialog; a new arrangement is shown and announced.
    void customiseToolbar();

Q_SIGNALS:
    /// The person chose a new arrangement (to be remembered under the toolbar's identifier).
    void arrangementChanged(const QStringList& identifiers);

private:
    /// A new item for the identifier; null for a separator or an identifier that builds nothing.
    QAction* itemForItemIdentifier(const QString& identifier);

    QString m_identifier;
    Perform m_perform;
    Built m_built;
    QStringList m_arrangement;
    QHash<QString, QAction*> m_items;
    QPointer<QAction> m_showHideGoodLinks;
    KstvToolbarItems::RunFlags m_flags;
};
