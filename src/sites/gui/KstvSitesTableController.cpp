/*
 * Serves the sites table as its delegate, answering its questions about count, height and focus
 * from the list model. `viewForRow` builds and fills a row, and `connectRow` turns its controls
 * into clicks on the list or signals carrying a row number. In the other direction, the list's
 * signals rebuild the table, lay it out again or mark the selected row. Thumbnail changes are
 * applied to existing rows where possible, without a rebuild.
 */
#include "sites/gui/KstvSitesTableController.h"

#include "platform/Localiser.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSiteRowTexts.h"
#include "sites/KstvSiteSettings.h"
#include "sites/KstvSitesListModel.h"
#include "sites/gui/QBViewBasedTableView.h"
#include "sites/gui/TarvelinSitesTableRow.h"
#include "views/NamedImages.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Holds the row number a control had when its row was made; `clickInViewBasedTableView` reads it
// back.
const char* const tagProperty = "tag";

// Run this once, on a fresh row: the present texts serve as lookup keys, so a second pass would
// look up translated text and add another leading space.
void localiseRowControls(TarvelinSitesTableRow* view)
{
    const QString table = Localiser::horizontalControlTable;
    // Only the row's direct children are visited; a button nested in another widget would keep its
    // text.
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        if (!button->text().isEmpty())
            button->setText(QStringLiteral(" %1").arg(localised(button->text(), table)));
        if (!button->toolTip().isEmpty())
            button->setToolTip(localised(button->toolTip(), table));
        if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->menu()) {
            for (QAction* item : tool->menu()->actions())
                item->setText(localised(item->text(), table));
        }
    }
}

QPixmap defaultWebIcon()
{
    // The application's own drawing, so a site without a thumbnail shows the same on any desktop.
    QPixmap pixmap = NamedImages::pixmap(QStringLiteral("defaultWebIcon"), QSize(192, 128));
    // If the drawing cannot be loaded, a plain grey image of the same size takes its place.
    if (!pixmap.isNull())
        return pixmap;
    pixmap = QPixmap(192, 128);
    pixmap.fill(QColor(230, 233, 237));
    return pixmap;
}
}

KstvSitesTableController::KstvSitesTableController(
    KstvSitesListModel& list, QBViewBasedTableView& table, QObject* parent)
    : QObject(parent)
    , m_list(list)
    , m_table(table)
    , m_tableAlive(&table)
{
    m_table.setDelegate(this);
    connect(&m_list, &KstvSitesListModel::sitesTableNeedsRefresh, &m_table, &QBViewBasedTableView::refresh);
    // Heights change inside a click; the relayout waits for the click to return.
    connect(&m_list, &KstvSitesListModel::sitesTableNeedsRelayout, &m_table, [this] {
        // The arrows turn at once on the existing views, while the new heights follow later; rows
        // without a view are skipped.
        for (qint64 row = 0; row < m_table.rowViewCount(); ++row) {
            if (TarvelinSitesTableRow* view = m_table.rowAtIndex(row))
                view->mainButton()->setArrowType(row == m_list.expandedRow() ? Qt::DownArrow : Qt::RightArrow);
        }
        QTimer::singleShot(0, &m_table, &QBViewBasedTableView::refreshExistingRows);
    });
    // A row can become current without being rebuilt, so its existing view is announced here. If
    // it has no view yet, `viewForRow` announces it when it is made.
    connect(&m_list, &KstvSitesListModel::rowSelected, this, [this](int row) {
        if (TarvelinSitesTableRow* view = m_table.rowAtIndex(row)) {
            view->mainButton()->setArrowType(Qt::DownArrow);
            Q_EMIT currentRowViewMade(view, row);
        }
    });
    // The starting point for `resizeThumbs`, which compares the size class of the new icon size
    // with that of this one.
    m_sizeOfThumbs = KstvSiteRowLayout::iconSize(m_list.manager().defaults());
}

KstvSitesTableController::~KstvSitesTableController()
{
    // The reference must not be touched if the table went first, so the guarded pointer is tested
    // before it. A delegate set by someone else in the meantime is left in place.
    if (m_tableAlive && m_table.delegate() == this)
        m_table.setDelegate(nullptr);
}

qint64 KstvSitesTableController::numberOfRowsInViewBasedTableView(QBViewBasedTableView*) { return m_list.rowCount(); }

float KstvSitesTableController::heightForRow(QBViewBasedTableView*, qint64 row)
{
    return float(m_list.heightForRow(int(row)));
}

bool KstvSitesTableController::isRowOutOfFocus(QBViewBasedTableView*, qint64 row)
{
    return m_list.isRowOutOfFocus(int(row));
}

// The sender must carry the tag property: a missing one converts to 0 and would click the first
// row.
void KstvSitesTableController::clickInViewBasedTableView(QObject* sender)
{
    if (!sender)
        return;
    m_list.clickRow(sender->property(tagProperty).toInt());
}

QPixmap KstvSitesTableController::thumbnailFor(const QVariantMap& site) const
{
    const KstvConfigManager::Thumbnail thumbnail = m_list.manager().getThumbForFile(site);
    if (!thumbnail.file.isEmpty() && QFileInfo::exists(thumbnail.file)) {
        QPixmap pixmap(thumbnail.file);
        // A file can exist and still not load as an image, for example when it is incomplete; the
        // default icon is used then as well.
        if (!pixmap.isNull())
            return pixmap;
    }
    // Made on first need and shared by later calls, so the icon is drawn once however many sites
    // lack a thumbnail.
    static const QPixmap fallback = defaultWebIcon();
    return fallback;
}

void KstvSitesTableController::resizeThumbInView(TarvelinSitesTableRow* row, double iconSize)
{
    QLabel* image = row->imageView();
    const QRect frame = KstvSiteRowLayout::thumbnailFrame(8, iconSize);
    // An empty frame means there is no thumbnail to place at this size, so the image is hidden; a
    // later call with a usable size shows it again.
    if (frame.isEmpty()) {
        image->hide();
        return;
    }
    image->setGeometry(frame);
    image->show();
}

void KstvSitesTableController::setLastModDetailsForRow(TarvelinSitesTableRow* view, qint64 row) const
{
    const KstvSiteRowTexts::LastChecked line = KstvSiteRowTexts::lastChecked(m_list.siteAt(int(row)));
    // Without a new tool tip the row keeps the one it has.
    if (!line.toolTip.isEmpty())
        view->lastModInfo()->setToolTip(line.toolTip);
    view->lastModInfo()->setText(line.text);
}

TarvelinSitesTableRow* KstvSitesTableController::viewForRow(QBViewBasedTableView*, qint64 row)
{
    const QVariantMap site = m_list.siteAt(int(row));
    // An empty map means there is no site at that row, so no view is made; that is why users of
    // `rowAtIndex` test for null.
    if (site.isEmpty())
        return nullptr;
    // Read from the defaults and not from `m_sizeOfThumbs`, because `resizeThumbs` stores the new
    // size only after it has asked for the refresh.
    const double iconSize = KstvSiteRowLayout::iconSize(m_list.manager().defaults());
    auto* view = new TarvelinSitesTableRow(KstvSiteRowLayout::sizeClassForIconSize(iconSize));
    localiseRowControls(view);
    // Connecting before the fields are filled does no harm: `setText` does not emit
    // `editingFinished`, so no edit is reported.
    connectRow(view, int(row));
    setLastModDetailsForRow(view, row);
    resizeThumbInView(view, iconSize);
    view->imageView()->setPixmap(thumbnailFor(site));
    view->name()->setText(KstvSiteRowTexts::nameText(site));
    if (site.contains(QStringLiteral("startingUrl")))
        view->startingUrl()->setText(site.value(QStringLiteral("startingUrl")).toString());
    const QString schedule = KstvSiteRowTexts::scheduleLine(site);
    view->scheduleInfo()->setText(schedule);
    view->stopwatchView()->setVisible(!schedule.isEmpty());
    view->setRowIndex(row);
    // A rebuilt table has lost the marks of its current row, so they are set again here. The
    // site's settings go into the manager before the signal, so directly connected receivers run
    // with them in place.
    if (row == m_list.expandedRow()) {
        view->mainButton()->setArrowType(Qt::DownArrow);
        m_list.manager().implementSettingsFromDictionary(site);
        Q_EMIT currentRowViewMade(view, int(row));
    }
    return view;
}

void KstvSitesTableController::connectRow(TarvelinSitesTableRow* view, int row)
{
    // The list may have been rebuilt since the row was made (another window changed the sites):
    // each control finds its site's row by id when it is used, never by a row number kept from
    // before.
    const QString siteId = KstvSiteSettings::idOf(m_list.siteAt(row));
    view->setSiteId(siteId);
    // If a row was made at 4 and a site above it is then removed, its controls report row 3. A
    // site that is no longer listed gives a negative row, which each handler drops. A site without
    // an id can only use the row it was made with.
    const auto rowNow = [this, siteId, row] { return siteId.isEmpty() ? row : m_list.indexOfFileID(siteId); };
    view->mainButton()->setProperty(tagProperty, row);
    connect(view->mainButton(), &QAbstractButton::clicked, this, [this, rowNow] {
        if (const int current = rowNow(); current >= 0)
            m_list.clickRow(current);
    });
    // Both fields share one signal, so the receiver learns the row but not which field was edited.
    // It fires on Return and also when a field loses focus.
    for (QLineEdit* field : { view->name(), view->startingUrl() })
        connect(field, &QLineEdit::editingFinished, this, [this, rowNow] {
            if (const int current = rowNow(); current >= 0)
                Q_EMIT rowTextEdited(current);
        });

    const std::pair<QAbstractButton*, KstvSiteRowAction> buttons[] = {
        { view->goButton(), KstvSiteRowAction::Go },
        { view->settingsButton(), KstvSiteRowAction::Settings },
    };
    for (const auto& [button, action] : buttons) {
        button->setProperty(tagProperty, row);
        // `action` is copied under its own name because C++17 does not let a lambda capture a
        // structured binding directly.
        connect(button, &QAbstractButton::clicked, this, [this, action = action, rowNow] {
            if (const int current = rowNow(); current >= 0)
                Q_EMIT rowActionTriggered(action, current);
        });
    }
    // The data button continues a paused scan or shows the data, as the row was last wired.
    view->showDataButton()->setProperty(tagProperty, row);
    connect(view->showDataButton(), &QAbstractButton::clicked, this, [this, view, rowNow] {
        const int current = rowNow();
        if (current < 0)
            return;
        // The role is read at the click, not when connecting, since the same button can change
        // roles while its row stays in place.
        Q_EMIT rowActionTriggered(view->dataButtonRole() == KstvSiteRowView::DataButtonRole::ContinueScan
                ? KstvSiteRowAction::ContinueScan
                : KstvSiteRowAction::ShowData,
            current);
    });
    // Pairs each menu item with the action it reports; a new item needs an entry here to send
    // `rowActionTriggered`.
    const std::pair<QAction*, KstvSiteRowAction> items[] = {
        { view->singlePage(), KstvSiteRowAction::SinglePage },
        { view->checkImages(), KstvSiteRowAction::CheckImages },
        { view->checkJS(), KstvSiteRowAction::CheckLinkedFiles },
        { view->checkSpelling(), KstvSiteRowAction::CheckSpelling },
        { view->clearData(), KstvSiteRowAction::ClearData },
        { view->duplicateConfig(), KstvSiteRowAction::DuplicateConfig },
        { view->searchSite(), KstvSiteRowAction::SearchSite },
        { view->scanWithActions(), KstvSiteRowAction::ScanWithActions },
        { view->orphanCheck(), KstvSiteRowAction::OrphanCheck },
        { view->plainify(), KstvSiteRowAction::Plainify },
        { view->pageWeight(), KstvSiteRowAction::PageWeight },
        { view->editSite(), KstvSiteRowAction::EditSite },
    };
    for (const auto& [item, action] : items) {
        item->setProperty(tagProperty, row);
        connect(item, &QAction::triggered, this, [this, action = action, rowNow] {
            if (const int current = rowNow(); current >= 0)
                Q_EMIT rowActionTriggered(action, current);
        });
    }
}

void KstvSitesTableController::thumbnailDidChange(const QString& siteId)
{
    const int row = m_list.indexOfFileID(siteId);
    TarvelinSitesTableRow* view = m_table.rowAtIndex(row);
    // With no view there is nothing to redraw; a view made later loads the thumbnail itself in
    // `viewForRow`.
    if (!view)
        return;
    view->imageView()->setPixmap(thumbnailFor(m_list.siteAt(row)));
}

void KstvSitesTableController::resizeThumbs()
{
    const double size = KstvSiteRowLayout::iconSize(m_list.manager().defaults());
    // A row gets its size class when it is constructed, so crossing into another class needs new
    // rows; within a class it is enough to move the images.
    if (KstvSiteRowLayout::sizeClassForIconSize(size) != KstvSiteRowLayout::sizeClassForIconSize(m_sizeOfThumbs)) {
        m_table.refresh();
    } else {
        for (qint64 row = 0; row < m_table.rowViewCount(); ++row) {
            if (TarvelinSitesTableRow* view = m_table.rowAtIndex(row))
                resizeThumbInView(view, size);
        }
    }
    // Stored last, because the comparison above needs the previous size.
    m_sizeOfThumbs = size;
}

#include "moc_KstvSitesTableController.cpp"
