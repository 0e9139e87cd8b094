/*
 * Turns two groups of radio buttons into one call on the report writer. The constructor builds the
 * groups, begin() checks a button in both and opens the dialog, and reportSheetOK() reads the
 * checked ids back and picks the writer's method. The choice travels as button ids throughout, so
 * translated labels never matter. The writer is held by reference and has to outlive the sheet.
 */
#include "views/window/controls/KstvReportSheet.h"

#include "platform/Localiser.h"
#include "views/window/controls/KstvReportWriter.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The title arrives already localised, while the labels are localised here. The group belongs to
// the sheet, so the returned pointer stays valid as long as the sheet does.
QButtonGroup* addChoices(QWidget* sheet, QVBoxLayout* layout, const QString& title,
    std::initializer_list<std::pair<int, const char*>> choices, const char* objectName)
{
    auto* box = new QGroupBox(title, sheet);
    auto* column = new QVBoxLayout(box);
    auto* group = new QButtonGroup(sheet);
    group->setObjectName(QString::fromLatin1(objectName));
    for (const auto& [tag, label] : choices) {
        auto* button = new QRadioButton(localised(QString::fromLatin1(label)), box);
        // The explicit id is what lets begin() look a button up by its tag; without one, Qt would
        // assign negative ids and button(0) would be null.
        group->addButton(button, tag);
        column->addWidget(button);
    }
    layout->addWidget(box);
    return group;
}

}

KstvReportSheet::KstvReportSheet(KstvReportWriter& writer, QWidget* parent)
    : QDialog(parent)
    , m_writer(writer)
{
    setObjectName(QStringLiteral("reportDialog"));
    setWindowTitle(localised(QStringLiteral("Report")));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    m_reportType = addChoices(this, layout, localised(QStringLiteral("Report type")),
        { { 0, "Summary report" }, { fullReportTag, "Full report (summary and detailed files in a folder)" } },
        "reportType");
    m_format = addChoices(this, layout, localised(QStringLiteral("Summary format")),
        { { 0, "HTML" }, { pdfTag, "PDF" } }, "summaryReportFormat");
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(localised(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(localised(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    layout->addWidget(buttons);
    // OK goes to reportSheetOK() rather than straight to accept(), because that method closes the
    // sheet itself before it calls the writer.
    connect(m_ok, &QPushButton::clicked, this, &KstvReportSheet::reportSheetOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void KstvReportSheet::begin(int summaryReportFormat, int reportType)
{
    // A tag without a cell of its own means the other choice, as the writers read it.
    m_format->button(summaryReportFormat == pdfTag ? pdfTag : 0)->setChecked(true);
    // A stored value of 7, for example, selects tag 0, the summary report, so the lookup always
    // finds a button to check.
    m_reportType->button(reportType == fullReportTag ? fullReportTag : 0)->setChecked(true);
    open();
}

void KstvReportSheet::reportSheetOK()
{
    // The sheet closes before the writer asks where to write.
    accept();
    const int format = m_format->checkedId() == pdfTag ? pdfTag : 0;
    if (m_reportType->checkedId() == fullReportTag)
        m_writer.saveFullReport(format);
    else
        m_writer.saveSummaryReport(format);
}

#include "moc_KstvReportSheet.cpp"
