/*
 * Edits a toolbar's arrangement in a list and gives the result back as identifiers, without
 * touching a toolbar itself. Rows in both lists come from makeItem(), which keeps the identifier
 * beside the visible label. The right-hand list is the sole record of the current order: the add,
 * remove, move and default actions change it directly, and arrangement() reads it back from top to
 * bottom. The m_offered filter is applied both to the allowed items and to whatever fill() puts in
 * the arrangement.
 */
#include "views/window/controls/KstvToolbarCustomiseDialog.h"

#include "platform/Localiser.h"
#include "views/window/core/KstvToolbarItems.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The identifier is kept under Qt::UserRole because the label is localised and cannot be mapped
// back. An identifier with no known item, or with an empty label, shows itself as the text, so its
// row is never blank.
QListWidgetItem* makeItem(const QString& identifier)
{
    QString label;
    if (identifier == KstvToolbarItems::spaceIdentifier)
        label = localised(QStringLiteral("Space"));
    else if (identifier == KstvToolbarItems::flexibleSpaceIdentifier)
        label = localised(QStringLiteral("Flexible Space"));
    else if (const auto item = KstvToolbarItems::item(identifier))
        label = KstvToolbarItems::shownPaletteLabel(*item);
    auto* row = new QListWidgetItem(label.isEmpty() ? identifier : label);
    row->setData(Qt::UserRole, identifier);
    return row;
}

}

KstvToolbarCustomiseDialog::KstvToolbarCustomiseDialog(
    const QString& toolbarIdentifier, const QStringList& arrangement, Offered offered, QWidget* parent)
    : QDialog(parent)
    , m_toolbar(toolbarIdentifier)
    , m_offered(std::move(offered))
{
    setObjectName(QStringLiteral("customiseToolbarDialog"));
    setWindowTitle(localised(QStringLiteral("Customise Toolbar")));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_allowed = new QListWidget(this);
    m_shown = new QListWidget(this);
    // An empty m_offered must be tested first, since calling an empty std::function throws.
    for (const QString& identifier : KstvToolbarItems::allowedIdentifiers(toolbarIdentifier)) {
        if (!m_offered || m_offered(identifier))
            m_allowed->addItem(makeItem(identifier));
    }
    fill(arrangement);
    grid->addWidget(new QLabel(localised(QStringLiteral("Items you can add:")), this), 0, 0);
    grid->addWidget(new QLabel(localised(QStringLiteral("Toolbar:")), this), 0, 2);
    grid->addWidget(m_allowed, 1, 0);
    grid->addWidget(m_shown, 1, 2);
    auto* moves = new QVBoxLayout;
    // The buttons get the dialog as parent explicitly, because the layout they join is not
    // attached to the grid until later.
    const auto addButton = [this, moves](const char* title, auto slot) {
        auto* button = new QPushButton(localised(QString::fromLatin1(title)), this);
        connect(button, &QPushButton::clicked, this, slot);
        moves->addWidget(button);
    };
    addButton("Add", [this] { addSelected(); });
    addButton("Remove", [this] { removeSelected(); });
    addButton("Move Up", [this] { moveSelected(-1); });
    addButton("Move Down", [this] { moveSelected(1); });
    addButton("Default Set", [this] { useDefaultSet(); });
    moves->addStretch(1);
    grid->addLayout(moves, 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Replaces the whole list. Identifiers the filter refuses get no row, so arrangement() does not
// return them either.
void KstvToolbarCustomiseDialog::fill(const QStringList& identifiers)
{
    m_shown->clear();
    for (const QString& identifier : identifiers) {
        if (!m_offered || m_offered(identifier))
            m_shown->addItem(makeItem(identifier));
    }
}

QStringList KstvToolbarCustomiseDialog::arrangement() const
{
    QStringList identifiers;
    for (int row = 0; row < m_shown->count(); ++row)
        identifiers.append(m_shown->item(row)->data(Qt::UserRole).toString());
    return identifiers;
}

void KstvToolbarCustomiseDialog::addSelected()
{
    const QListWidgetItem* chosen = m_allowed->currentItem();
    if (!chosen)
        return;
    const QString identifier = chosen->data(Qt::UserRole).toString();
    // Separators skip the duplicate test, so they can be added repeatedly; any other identifier
    // already in the arrangement leaves it unchanged.
    if (!KstvToolbarItems::isSeparator(identifier) && arrangement().contains(identifier))
        return;
    // A new item goes after the selected one, or at the end.
    const int at = m_shown->currentRow() >= 0 ? m_shown->currentRow() + 1 : m_shown->count();
    // With row 1 selected the new item lands at row 2 and becomes current, so several additions in
    // a row keep the order in which they were made.
    m_shown->insertItem(at, makeItem(identifier));
    m_shown->setCurrentRow(at);
}

void KstvToolbarCustomiseDialog::removeSelected()
{
    const int row = m_shown->currentRow();
    // takeItem() hands ownership to the caller, so the row has to be deleted here.
    if (row >= 0)
        delete m_shown->takeItem(row);
}

void KstvToolbarCustomiseDialog::moveSelected(int by)
{
    const int row = m_shown->currentRow();
    const int to = row + by;
    // With no selection the row is -1, and moving down would give a target of 0, which passes the
    // range tests; hence the separate check on the row.
    if (row < 0 || to < 0 || to >= m_shown->count())
        return;
    QListWidgetItem* item = m_shown->takeItem(row);
    // The target needs no correction after the removal: moving row 2 down takes it out, the old
    // row 3 slides to 2, and inserting at 3 puts the item after it.
    m_shown->insertItem(to, item);
    m_shown->setCurrentRow(to);
}

void KstvToolbarCustomiseDialog::useDefaultSet() { fill(KstvToolbarItems::defaultIdentifiers(m_toolbar)); }

#include "moc_KstvToolbarCustomiseDialog.cpp"
