/*
 * Builds a window of read-only facts about one page and fills it once. The constructor first
 * creates the widgets in buildWindow() and then lets windowDidLoad() write the values into them,
 * so the two cannot change places. Two pairs must stay in step: m_fields follows the order of
 * factFields, and the rows of the duplicates table follow m_duplicates. The buttons act on the
 * page or on the selected duplicate, and addresses are opened through the shared KstvInspectors
 * object.
 */
#include "views/inspectors/KstvPageInspectorWindowController.h"

#include "model/KstvMetaTag.h"
#include "model/KstvUrl.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "views/inspectors/KstvInspectors.h"
#include "views/inspectors/core/KstvPageInspectorFields.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

/// The fact fields in the order they are shown, with their labels.
struct FactField {
    // Becomes the object name of the line edit, which is what field() compares with.
    const char* name;
    // Kept untranslated here and localised when the window is built.
    const char* label;
    // A pointer to member, so one loop can read each fact out of a filled KstvPageInspectorFields.
    QString KstvPageInspectorFields::*value;
};

// Order matters beyond the layout: buildWindow() appends one line edit per entry, and
// windowDidLoad() pairs them again by index. Index 2, for example, is the "inspectorDistance"
// field and receives facts.distance. A new fact needs only a new entry here, provided
// KstvPageInspectorFields has a QString member for it.
const FactField factFields[] = {
    { "inspectorUrl", "URL", &KstvPageInspectorFields::url },
    { "inspectorTitle", "Title", &KstvPageInspectorFields::title },
    { "inspectorDistance", "Clicks from home", &KstvPageInspectorFields::distance },
    { "inspectorDescription", "Description", &KstvPageInspectorFields::description },
    { "inspectorKeywords", "Keywords", &KstvPageInspectorFields::keywords },
    { "inspectorResponseTime", "Response time", &KstvPageInspectorFields::responseTime },
    { "inspectorDownloadTime", "Download time", &KstvPageInspectorFields::downloadTime },
    { "inspectorImages", "Images", &KstvPageInspectorFields::images },
    { "inspectorImageWeight", "Image weight", &KstvPageInspectorFields::imageWeight },
    { "inspectorFileSize", "Size", &KstvPageInspectorFields::fileSize },
    { "inspectorWordCount", "Word count", &KstvPageInspectorFields::wordCount },
    { "inspectorLinkCount", "Links on the page", &KstvPageInspectorFields::linkCount },
    { "inspectorCanonical", "Canonical", &KstvPageInspectorFields::canonical },
    { "inspectorTimeStamp", "Time stamp", &KstvPageInspectorFields::timeStamp },
    { "inspectorModified", "Last modified", &KstvPageInspectorFields::modified },
    { "inspectorInternalBacklinks", "Links to the page", &KstvPageInspectorFields::internalBacklinks },
};

// Creates an empty, read-only table with single-row selection. The two lists run in parallel, one
// identifier and one title for each column, so they must have the same length.
QTableWidget* table(QWidget* parent, const QString& name, const QStringList& identifiers, const QStringList& titles)
{
    auto* t = new QTableWidget(0, int(identifiers.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(titles);
    // The identifier travels with the header item, so cells can be filled by identifier whatever
    // the translated title says. The labels must be set first, because that call creates the
    // header items used here.
    for (int column = 0; column < identifiers.size(); ++column)
        t->horizontalHeaderItem(column)->setData(Qt::UserRole, identifiers.at(column));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

} // namespace

// A null page is accepted and leaves the window built but blank. The page is kept as a plain
// pointer and read again by visitPage(), so it has to stay alive as long as the window can be
// used.
KstvPageInspectorWindowController::KstvPageInspectorWindowController(
    KstvInspectors& inspectors, KstvUrl* page, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_inspectors(inspectors)
    , m_lcurl(page)
{
    // Balanced by the decrement in the destructor, so liveCount() gives the number of these
    // windows in existence.
    ++s_live;
    // Closing destroys the object instead of hiding it, so a pointer to the window must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("KstvPageInspectorWindow"));
    buildWindow();
    windowDidLoad();
}

KstvPageInspectorWindowController::~KstvPageInspectorWindowController() { --s_live; }

// Creates the widgets and connects the buttons without reading the page; the texts come later from
// windowDidLoad().
void KstvPageInspectorWindowController::buildWindow()
{
    auto* layout = new QVBoxLayout(this);
    auto* facts = new QFormLayout;
    for (const FactField& fact : factFields) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(fact.name));
        field->setReadOnly(true);
        // Appended in factFields order, which windowDidLoad() relies on.
        m_fields.append(field);
        facts->addRow(localised(QString::fromLatin1(fact.label)), field);
    }
    m_headings = new QPlainTextEdit(this);
    m_headings->setObjectName(QStringLiteral("inspectorHeadings"));
    m_headings->setReadOnly(true);
    m_headings->setMaximumHeight(110);
    facts->addRow(localised(QStringLiteral("Headings")), m_headings);
    auto* robots = new QHBoxLayout;
    m_noindex = new QCheckBox(QStringLiteral("noindex"), this);
    m_noindex->setObjectName(QStringLiteral("inspectorNoindexCheckbox"));
    m_nofollow = new QCheckBox(QStringLiteral("nofollow"), this);
    m_nofollow->setObjectName(QStringLiteral("inspectorNofollowCheckbox"));
    for (QCheckBox* box : { m_noindex, m_nofollow }) {
        // They report what the page's head says; the user cannot change it here.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Together with the mouse setting this shuts out the keyboard too, while the boxes keep
        // their normal look, which disabling them would grey out.
        box->setFocusPolicy(Qt::NoFocus);
        robots->addWidget(box);
    }
    robots->addStretch(1);
    facts->addRow(localised(QStringLiteral("Robots")), robots);
    layout->addLayout(facts);

    auto* visit = new QPushButton(localised(QStringLiteral("Visit")), this);
    visit->setObjectName(QStringLiteral("visitPageButton"));
    connect(visit, &QPushButton::clicked, this, &KstvPageInspectorWindowController::visitPage);
    layout->addWidget(visit, 0, Qt::AlignLeft);

    layout->addWidget(new QLabel(localised(QStringLiteral("Possible duplicates")), this));
    m_duplicatesTable = table(
        this, QStringLiteral("duplicatesTableView"), { QStringLiteral("url") }, { localised(QStringLiteral("URL")) });
    // Both tables get stretch 1 and so share the spare height equally.
    layout->addWidget(m_duplicatesTable, 1);
    auto* duplicateActions = new QHBoxLayout;
    auto* visitDuplicate = new QPushButton(localised(QStringLiteral("Visit")), this);
    visitDuplicate->setObjectName(QStringLiteral("duplicatesVisitButton"));
    connect(visitDuplicate, &QPushButton::clicked, this, &KstvPageInspectorWindowController::duplicatesTableVisit);
    auto* copyDuplicate = new QPushButton(localised(QStringLiteral("Copy")), this);
    copyDuplicate->setObjectName(QStringLiteral("duplicatesCopyButton"));
    connect(copyDuplicate, &QPushButton::clicked, this, &KstvPageInspectorWindowController::duplicatesTableCopy);
    duplicateActions->addWidget(visitDuplicate);
    duplicateActions->addWidget(copyDuplicate);
    duplicateActions->addStretch(1);
    layout->addLayout(duplicateActions);

    layout->addWidget(new QLabel(localised(QStringLiteral("Meta tags")), this));
    m_metadataTable
        = table(this, QStringLiteral("metadataTableView"), { QStringLiteral("name"), QStringLiteral("content") },
            { localised(QStringLiteral("Name")), localised(QStringLiteral("Content")) });
    layout->addWidget(m_metadataTable, 1);
    resize(640, 760);
}

// Copies the page's values into the widgets. Nothing here follows later changes to the page, and a
// second call would connect the double click again, so it runs once, from the constructor.
void KstvPageInspectorWindowController::windowDidLoad()
{
    if (!m_lcurl)
        return;
    setWindowTitle(KstvPageInspectorFields::windowTitle(*m_lcurl));
    const KstvPageInspectorFields facts = KstvPageInspectorFields::of(*m_lcurl, m_inspectors.displaySettings());
    // Entry i of m_fields belongs to entry i of factFields, whose member pointer selects the
    // value.
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(facts.*factFields[i].value);
    m_headings->setPlainText(facts.headings);
    m_noindex->setChecked(facts.noindex);
    m_nofollow->setChecked(facts.nofollow);

    // Kept after filling, because selectedDuplicate() turns a table row back into a record through
    // this list.
    m_duplicates = m_inspectors.duplicatesOf(m_lcurl);
    m_duplicatesTable->setRowCount(int(m_duplicates.size()));
    for (int row = 0; row < m_duplicates.size(); ++row) {
        // A null entry still takes up a row, left empty, so that row numbers and list positions
        // keep matching.
        const QString url = m_duplicates.at(row) ? m_duplicates.at(row)->getActualLinkUrl() : QString();
        for (int column = 0; column < m_duplicatesTable->columnCount(); ++column)
            m_duplicatesTable->setItem(row, column, new QTableWidgetItem(url));
    }
    connect(m_duplicatesTable, &QTableWidget::cellDoubleClicked, this, [this] {
        Log::line(0, QStringLiteral("Inspector duplicates table double click"));
        duplicatesTableVisit();
    });

    const QList<KstvMetaTag> tags = m_lcurl->getMetaData();
    // The row count has to be set before the cells, since setItem() does not add rows.
    m_metadataTable->setRowCount(int(tags.size()));
    for (int row = 0; row < tags.size(); ++row) {
        for (int column = 0; column < m_metadataTable->columnCount(); ++column) {
            // Reads back the identifier that table() stored in the header, so metaTagCell() picks
            // the value by column identity and not by column number.
            const QString identifier = m_metadataTable->horizontalHeaderItem(column)->data(Qt::UserRole).toString();
            m_metadataTable->setItem(
                row, column, new QTableWidgetItem(KstvPageInspectorFields::metaTagCell(tags.at(row), identifier)));
        }
    }
}

QLineEdit* KstvPageInspectorWindowController::field(const QString& name) const
{
    for (QLineEdit* f : m_fields) {
        if (f->objectName() == name)
            return f;
    }
    return nullptr;
}

void KstvPageInspectorWindowController::visitPage()
{
    if (m_lcurl)
        m_inspectors.openAddress(m_lcurl->getActualLinkUrl(), KstvInspectors::Escape::No);
}

// Maps the table's current row to the record at the same position in m_duplicates. This holds only
// while the table keeps its filling order, so turning on sorting would need another mapping. The
// result may be null, and both callers test for it.
KstvUrl* KstvPageInspectorWindowController::selectedDuplicate() const
{
    const int row = m_duplicatesTable->currentRow();
    // A table can have a current row with nothing selected, so the selection is tested as well.
    if (row < 0 || row >= m_duplicates.size() || m_duplicatesTable->selectedItems().isEmpty())
        return nullptr;
    return m_duplicates.at(row);
}

// Serves both the button and a double click in the table; without a selected duplicate it does
// nothing.
void KstvPageInspectorWindowController::duplicatesTableVisit()
{
    if (KstvUrl* duplicate = selectedDuplicate())
        m_inspectors.openAddress(duplicate->getActualLinkUrl(), KstvInspectors::Escape::No);
}

// Leaves the clipboard untouched when no duplicate is selected.
void KstvPageInspectorWindowController::duplicatesTableCopy()
{
    if (KstvUrl* duplicate = selectedDuplicate())
        QGuiApplication::clipboard()->setText(duplicate->getActualLinkUrl());
}

#include "moc_KstvPageInspectorWindowController.cpp"
