/*
 * Turns a list of identifiers into toolbar actions and passes each press on as a command. The
 * constructor and the customisation dialog both go through setArrangement, which discards the old
 * actions, builds new ones with itemForItemIdentifier and has validate apply the last run flags to
 * them. The actions live in m_items by identifier, where validate and actionFor find them.
 */
#include "views/window/controls/KstvMainToolbar.h"

#include "views/NamedImages.h"
#include "views/window/controls/KstvToolbarCustomiseDialog.h"

#include <QAction>
#include <QSizePolicy>
#include <QWidget>

#include <cstdio>

KstvMainToolbar::KstvMainToolbar(const QString& identifier, Perform perform, Built built, QWidget* parent)
    : QToolBar(parent)
    , m_identifier(identifier)
    , m_perform(std::move(perform))
    , m_built(std::move(built))
{
    setObjectName(QStringLiteral("mainToolBar"));
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setArrangement(KstvToolbarItems::defaultIdentifiers(identifier));
}

QAction* KstvMainToolbar::itemForItemIdentifier(const QString& identifier)
{
    const std::optional<KstvToolbarItems::Item> item = KstvToolbarItems::item(identifier);
    // A null result makes setArrangement leave the identifier out of the bar, though it stays in
    // m_arrangement.
    if (!item || (m_built && !m_built(item->command)))
        return nullptr;
    auto* action = new QAction(this);
    action->setObjectName(identifier);
    action->setData(identifier);
    if (!item->imageResource.isEmpty()) {
        const QIcon image = NamedImages::icon(item->imageResource);
        if (image.isNull()) {
            // The item keeps its identifier only: no image, label or action.
            std::printf("Image %s not found.\n", qPrintable(item->imageResource));
            std::fflush(stdout);
            return action;
        }
        action->setIcon(image);
    }
    action->setText(KstvToolbarItems::shownLabel(*item));
    const QString palette = KstvToolbarItems::shownPaletteLabel(*item);
    action->setToolTip(palette.isEmpty() ? action->text() : palette);
    // Copied because the item is local and gone by the time the action is triggered.
    const KstvToolbarItems::Command command = item->command;
    connect(action, &QAction::triggered, this, [this, command] {
        if (m_perform)
            m_perform(command);
    });
    return action;
}

void KstvMainToolbar::setArrangement(const QStringList& identifiers)
{
    // clear() only takes the actions off the bar, so those in m_items are deleted separately.
    // Pointers obtained from actionFor do not outlive this call, while m_showHideGoodLinks, a
    // QPointer, turns null by itself.
    clear();
    qDeleteAll(m_items);
    m_items.clear();
    m_arrangement = KstvToolbarItems::usableArrangement(identifiers);
    for (const QString& identifier : std::as_const(m_arrangement)) {
        if (identifier == KstvToolbarItems::flexibleSpaceIdentifier) {
            auto* spring = new QWidget(this);
            spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            addWidget(spring);
            continue;
        }
        if (identifier == KstvToolbarItems::spaceIdentifier) {
            addSeparator();
            continue;
        }
        if (QAction* action = itemForItemIdentifier(identifier)) {
            m_items.insert(identifier, action);
            addAction(action);
        }
    }
    // New actions start out enabled, so the flags of the last validate call are applied again.
    validate(m_flags);
}

void KstvMainToolbar::validate(KstvToolbarItems::RunFlags flags)
{
    m_flags = flags;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.key() == QLatin1String("badLinksItemIdentifier"))
            m_showHideGoodLinks = it.value();
        it.value()->setEnabled(KstvToolbarItems::isEnabled(it.key(), flags));
    }
}

QAction* KstvMainToolbar::actionFor(const QString& identifier) const { return m_items.value(identifier); }

void KstvMainToolbar::customiseToolbar()
{
    // Only a known item whose command is not built is held back; identifiers without an entry in
    // the item table count as offered.
    const auto offered = [this](const QString& identifier) {
        const std::optional<KstvToolbarItems::Item> item = KstvToolbarItems::item(identifier);
        return !item || !m_built || m_built(item->command);
    };
    auto* dialog = new KstvToolbarCustomiseDialog(m_identifier, m_arrangement, offered, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The signal carries m_arrangement, the list as usableArrangement returned it, so it must
        // follow setArrangement.
        setArrangement(dialog->arrangement());
        Q_EMIT arrangementChanged(m_arrangement);
    });
    dialog->open();
}

#include "moc_KstvMainToolbar.cpp"
