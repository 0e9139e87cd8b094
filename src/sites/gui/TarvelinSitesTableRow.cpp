/*
 * Builds the widgets of one site row, places them by hand from the size class and the current
 * width, and paints the background behind them. The separator and the row buttons lie below the
 * collapsed height, so they come into view only when the row is made taller. A mouse press that
 * reaches the row ends either as a click of the main button or as a drag carrying the site id, and
 * m_dragging keeps it from becoming both. Texts, pictures and tags come from outside through the
 * setters and accessors.
 */
#include "sites/gui/TarvelinSitesTableRow.h"

#include "sites/KstvRowDragData.h"
#include "views/NamedImages.h"

#include <QAction>
#include <QDrag>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

using SizeClass = KstvSiteRowLayout::SizeClass;

/// Where the texts start, right of the widest thumbnail of the class.
int textLeft(SizeClass sizeClass)
{
    switch (sizeClass) {
    case SizeClass::Small:
        return 62;
    case SizeClass::Medium:
        return 116;
    case SizeClass::Large:
        return 150;
    }
    // Serves a value the switch does not list, with the figure of the small class.
    return 62;
}

// Distances from the row's top edge; the last-checked and schedule texts share the details line.
struct LineTops {
    int name;
    int url;
    int details;
};

LineTops lineTops(SizeClass sizeClass)
{
    switch (sizeClass) {
    case SizeClass::Small:
        // The details line of a small row shows only once the row is expanded.
        return { 2, 22, 46 };
    case SizeClass::Medium:
        return { 6, 28, 50 };
    case SizeClass::Large:
        return { 8, 32, 58 };
    }
    return { 2, 22, 46 };
}

void setLabelLook(QLineEdit* field)
{
    field->deselect();
    field->setFrame(false);
    field->setReadOnly(true);
    field->setAutoFillBackground(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    field->setFocusPolicy(Qt::NoFocus);
    // Clicks on a label go to the row, which turns them into a click of the main button.
    field->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The focus policy only rules how focus is gained, so a field that was being edited has to
    // give it up here.
    field->clearFocus();
}

}

TarvelinSitesTableRow::TarvelinSitesTableRow(SizeClass sizeClass, QWidget* parent)
    : QWidget(parent)
    , m_sizeClass(sizeClass)
{
    // This widget draws nothing and handles no mouse events, which pass on to the row; clickAt
    // uses it as a rectangle.
    m_triggerArea = new QWidget(this);
    m_imageView = new QLabel(this);
    // layOut gives this label no geometry; a picture is stretched to whatever size the label is
    // given.
    m_imageView->setScaledContents(true);
    m_stopwatchView = new QLabel(this);
    m_stopwatchView->setText(QStringLiteral("\u23F1"));
    m_name = new QLineEdit(this);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_startingUrl = new QLineEdit(this);
    m_lastModInfo = new QLabel(this);
    m_scheduleInfo = new QLabel(this);
    for (QLabel* line : { m_lastModInfo, m_scheduleInfo }) {
        QFont small = line->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        line->setFont(small);
        line->setForegroundRole(QPalette::PlaceholderText);
    }
    m_mainButton = new QToolButton(this);
    m_mainButton->setAutoRaise(true);
    m_mainButton->setArrowType(Qt::RightArrow);
    m_hr = new QFrame(this);
    m_hr->setFrameShape(QFrame::HLine);
    m_hr->setFrameShadow(QFrame::Sunken);
    m_goButton = new QPushButton(QStringLiteral("Go"), this);
    m_settingsButton = new QPushButton(QStringLiteral("Settings"), this);
    m_showDataButton = new QPushButton(QStringLiteral("Show data"), this);
    m_optionsButton = new QToolButton(this);
    m_optionsButton->setText(QStringLiteral("Options"));
    m_optionsButton->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the menu is deleted through its parent, the button.
    m_menu = new QMenu(m_optionsButton);
    m_optionsButton->setMenu(m_menu);
    // The four checkable items are the ones that mirrorItem maps to Mirror values.
    m_singlePage = addMenuItem("Single page", true);
    m_checkImages = addMenuItem("Check images", true);
    m_checkJS = addMenuItem("Check linked files", true);
    m_checkSpelling = addMenuItem("Check spelling", true);
    m_menu->addSeparator();
    m_clearData = addMenuItem("Clear data", false);
    m_duplicateConfig = addMenuItem("Duplicate site", false);
    m_searchSite = addMenuItem("Search site", false);
    m_scanWithActions = addMenuItem("Scan with actions", false);
    m_orphanCheck = addMenuItem("Orphan check", false);
    m_plainify = addMenuItem("Robot-eye view", false);
    m_pageWeight = addMenuItem("Page speed", false);
    // What these lead to is not built yet (the page tools, the end-of-scan actions, the orphan
    // check, the pane that lists a page search): hidden rather than offered doing nothing.
    for (QAction* unbuilt : { m_searchSite, m_scanWithActions, m_orphanCheck, m_plainify, m_pageWeight })
        unbuilt->setVisible(false);
    m_menu->addSeparator();
    m_editSite = addMenuItem("Edit name and address", false);
    editMode(false);
    // A widget not yet shown gets its resize event only when it appears, so layOut is called
    // directly to have valid positions before that.
    resize(400, KstvSiteRowLayout::rowHeight(sizeClass, false));
    layOut();
}

TarvelinSitesTableRow::~TarvelinSitesTableRow() = default;

// The menu owns the new action. The title is read as Latin-1, so it cannot hold characters outside
// that set.
QAction* TarvelinSitesTableRow::addMenuItem(const char* title, bool checkable)
{
    QAction* action = m_menu->addAction(QString::fromLatin1(title));
    action->setCheckable(checkable);
    return action;
}

void TarvelinSitesTableRow::setIsUnfocussed(bool unfocussed)
{
    if (m_isUnfocussed == unfocussed)
        return;
    m_isUnfocussed = unfocussed;
    update();
}

// Measures from the collapsed height even when the row is expanded, so a change of height uncovers
// or hides the lower part without shifting anything.
void TarvelinSitesTableRow::layOut()
{
    const int collapsed = KstvSiteRowLayout::rowHeight(m_sizeClass, false);
    const int left = textLeft(m_sizeClass);
    // A medium row 400 wide gets 400 - 116 - 44 = 240 for its texts, which end at 356, ten pixels
    // before the main button. The minimum of 40 keeps the width positive in a very narrow row.
    const int textWidth = std::max(width() - left - 44, 40);
    const LineTops tops = lineTops(m_sizeClass);
    // Ends 40 pixels before the right edge, clear of the main button, and at the collapsed height,
    // so a click between the lower buttons does not count.
    m_triggerArea->setGeometry(0, 0, std::max(width() - 40, 0), collapsed);
    m_mainButton->setGeometry(width() - 34, (collapsed - 24) / 2, 24, 24);
    m_name->setGeometry(left, tops.name, textWidth, 22);
    m_startingUrl->setGeometry(left, tops.url, textWidth, 20);
    const int half = textWidth / 2;
    m_lastModInfo->setGeometry(left + 2, tops.details, half - 4, 18);
    m_stopwatchView->setGeometry(left + half, tops.details, 16, 18);
    m_scheduleInfo->setGeometry(left + half + 18, tops.details, half - 18, 18);
    m_hr->setGeometry(8, collapsed + 22, std::max(width() - 16, 0), 4);
    int x = left;
    for (QWidget* button : { static_cast<QWidget*>(m_goButton), static_cast<QWidget*>(m_settingsButton),
             static_cast<QWidget*>(m_showDataButton), static_cast<QWidget*>(m_optionsButton) }) {
        // In a small row the buttons start at 62, 172, 282 and 392. A hidden data button keeps its
        // slot, so the options button stays put.
        button->setGeometry(x, collapsed + 34, 104, 28);
        x += 110;
    }
    // Kept beneath its siblings so that it does not cover the fields, which take the mouse while
    // they are edited.
    m_triggerArea->lower();
}

void TarvelinSitesTableRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void TarvelinSitesTableRow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // A window colour below the middle of the 0 to 255 lightness range counts as a dark theme.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    QColor fill;
    if (dark)
        fill = m_isUnfocussed ? palette().color(QPalette::Window) : palette().color(QPalette::Shadow);
    else
        fill = m_isUnfocussed ? QColor::fromRgbF(0.96f, 0.96f, 0.96f, 1.0f) : QColor(Qt::white);
    painter.fillRect(event->rect(), fill);
    // A hairline between stacked rows.
    painter.setPen(palette().color(QPalette::Midlight));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

// The click sends the main button's own signals, so listeners need no second connection for the
// trigger area.
void TarvelinSitesTableRow::clickAt(const QPoint& point)
{
    if (m_triggerArea->geometry().contains(point))
        m_mainButton->click();
}

void TarvelinSitesTableRow::mousePressEvent(QMouseEvent* event)
{
    m_lastMousePosition = event->position();
    m_dragging = false;
    // Accepting the press makes this row the receiver of the moves and the release that follow.
    event->accept();
}

void TarvelinSitesTableRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    // The point of release decides, not the point of the press.
    clickAt(event->position().toPoint());
}

// The sum is signed: (3, -1) gives 2 and starts a drag, while (-3, 1) gives -2 and does not.
bool TarvelinSitesTableRow::movementStartsDrag(const QPointF& movement)
{
    return float(movement.x() + movement.y()) >= 0.00001f;
}

void TarvelinSitesTableRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragging)
        return;
    const QPointF movement = event->position() - m_lastMousePosition;
    // Updated on each move with the button held, so the movement is the step since the previous
    // event and not the distance from the press.
    m_lastMousePosition = event->position();
    if (!movementStartsDrag(movement))
        return;
    // Set before the drag begins, because startDrag returns only when the drag is over and further
    // moves must not start a second one.
    m_dragging = true;
    startDrag(event->position());
}

void TarvelinSitesTableRow::startDrag(const QPointF& at)
{
    auto* mime = new QMimeData;
    mime->setData(KstvRowDragData::fileType, KstvRowDragData::encodeIds({ m_siteId }));
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, and Qt deletes the drag object after it has ended.
    drag->setMimeData(mime);
    drag->setPixmap(QPixmap::fromImage(imageFromView()));
    // The picture shows the whole row, so the grabbed point stays under the pointer.
    drag->setHotSpot(at.toPoint());
    // exec runs an event loop of its own and a drop may rebuild the table meanwhile, so no member
    // is used after it.
    drag->exec(Qt::MoveAction);
}

// Each setting that setLabelLook makes for the label look is turned back here, so the two must
// change together.
void TarvelinSitesTableRow::editMode(bool on)
{
    for (QLineEdit* field : { m_name, m_startingUrl }) {
        if (!on) {
            setLabelLook(field);
            continue;
        }
        field->setStyleSheet(QString());
        field->setAutoFillBackground(true);
        field->setFrame(true);
        field->setReadOnly(false);
        field->setFocusPolicy(Qt::StrongFocus);
        field->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
}

QImage TarvelinSitesTableRow::imageFromView() { return grab().toImage(); }

// The options button gets no tag, since its menu items carry it. These tags are separate from
// m_rowIndex, which is not changed here.
void TarvelinSitesTableRow::setActionTags(int row)
{
    for (QObject* control : { static_cast<QObject*>(m_mainButton), static_cast<QObject*>(m_goButton),
             static_cast<QObject*>(m_settingsButton), static_cast<QObject*>(m_showDataButton) })
        control->setProperty("tag", row);
    for (QAction* item : m_menu->actions())
        item->setProperty("tag", row);
}

void TarvelinSitesTableRow::setDataButton(DataButtonRole role, const QString& title, const QString& imageName)
{
    // Stored before the early return so that dataButtonRole also reports Hidden; title and image
    // name are ignored in that case.
    m_dataButtonRole = role;
    if (role == DataButtonRole::Hidden) {
        m_showDataButton->hide();
        return;
    }
    m_showDataButton->setText(title);
    m_showDataButton->setIcon(NamedImages::icon(imageName));
    m_showDataButton->show();
}

void TarvelinSitesTableRow::setClearDataShown(bool shown) { m_clearData->setVisible(shown); }

void TarvelinSitesTableRow::setLastChecked(const QString& text, const QString& toolTip)
{
    // An empty tool tip leaves the earlier one in place, while the text is replaced even by an
    // empty one.
    if (!toolTip.isEmpty())
        m_lastModInfo->setToolTip(toolTip);
    m_lastModInfo->setText(text);
}

QAction* TarvelinSitesTableRow::mirrorItem(Mirror item) const
{
    switch (item) {
    case Mirror::SinglePage:
        return m_singlePage;
    case Mirror::CheckImages:
        return m_checkImages;
    case Mirror::LinkedFiles:
        return m_checkJS;
    case Mirror::CheckSpelling:
        return m_checkSpelling;
    }
    // Falling back to a real action lets the callers use the result without a null check.
    return m_singlePage;
}

// setChecked emits toggled but not triggered, so code listening to triggered hears only real
// activations of the item.
void TarvelinSitesTableRow::setMirrorChecked(Mirror item, bool on) { mirrorItem(item)->setChecked(on); }

bool TarvelinSitesTableRow::isMirrorChecked(Mirror item) const { return mirrorItem(item)->isChecked(); }

// Reads the field itself, so during editing this is what has been typed so far.
QString TarvelinSitesTableRow::nameText() const { return m_name->text(); }

QString TarvelinSitesTableRow::startingUrlText() const { return m_startingUrl->text(); }

#include "moc_TarvelinSitesTableRow.cpp"
