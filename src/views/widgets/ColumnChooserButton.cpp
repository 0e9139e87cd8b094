/*
 * Builds a menu of checkable column titles from the header's present state and passes picks to
 * m_choice, which works on the header through a short-lived HeaderColumnSet. setHeader() has to
 * come before setUpColumns(), which does nothing without a header.
 */
#include "views/widgets/ColumnChooserButton.h"

#include "platform/Localiser.h"
#include "views/widgets/HeaderColumnSet.h"

#include <QHeaderView>
#include <QMenu>

ColumnChooserButton::ColumnChooserButton(ColumnChooserKind kind, Defaults& defaults, QWidget* parent)
    : QToolButton(parent)
    , m_choice(kind, defaults)
{
    setText(localised(QStringLiteral("Columns")));
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    setMenu(menu);
    // The ticks always show the table as it is when the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &ColumnChooserButton::rebuildMenu);
}

void ColumnChooserButton::setHeader(QHeaderView* header) { m_header = header; }

void ColumnChooserButton::setUpColumns()
{
    if (!m_header)
        return;
    HeaderColumnSet columns(*m_header);
    // Comes before the rebuild so that the ticks show the columns after the stored choices are
    // applied.
    m_choice.honourOldDefaults(columns);
    rebuildMenu();
}

void ColumnChooserButton::rebuildMenu()
{
    QMenu* list = menu();
    // Also deletes the former entries, which the menu owns, together with their connections.
    list->clear();
    if (!m_header)
        return;
    HeaderColumnSet columns(*m_header);
    for (const auto& [title, visible] : m_choice.menuEntries(columns)) {
        QAction* entry = list->addAction(title);
        entry->setCheckable(true);
        entry->setChecked(visible);
        // Captures the title and not a position, so a pick does not depend on the column order.
        connect(entry, &QAction::triggered, this, [this, title = title] {
            if (!m_header)
                return;
            HeaderColumnSet picked(*m_header);
            m_choice.toggle(picked, title);
            Q_EMIT columnsChanged();
        });
    }
}

#include "moc_ColumnChooserButton.cpp"
