/*
 * Builds the page-search dialog from widgets bound to the settings form's search controls. A
 * binder copies edits into the form as they happen, so the scan panels are told only which button
 * was pressed, after the sheet has closed.
 */
#include "sites/gui/KstvPageSearchSheet.h"

#include "platform/Localiser.h"
#include "sites/KstvScanPanels.h"
#include "sites/KstvSettingsForm.h"
#include "sites/gui/KstvSettingsBinder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

KstvPageSearchSheet::KstvPageSearchSheet(KstvScanPanels& panels, KstvSettingsForm& form, QWidget* parent)
    : QDialog(parent)
    , m_panels(panels)
{
    // This has to come first: the binder asks the form for a control's kind and values as soon as
    // it makes the widget.
    KstvScanPanels::addSearchControls(form);
    setWindowTitle(localised(QStringLiteral("Search the site")));
    setWindowModality(Qt::WindowModal);
    auto* binder = new KstvSettingsBinder(form, this);

    // The cast needs the form to know this control as a checkbox. Its caption is set here because
    // the binder's refresh never touches a checkbox's text.
    auto* reverse = qobject_cast<QCheckBox*>(binder->makeWidget(QStringLiteral("reverseSearch"), this));
    reverse->setText(localised(QStringLiteral("List the pages that don't contain it")));
    auto* fields = new QFormLayout;
    fields->addRow(
        localised(QStringLiteral("Search for")), binder->makeWidget(QStringLiteral("filterSitemapByTerm"), this));
    // The empty label keeps this control in the field column, right under the search text.
    fields->addRow(QString(), binder->makeWidget(QStringLiteral("multipleSearchTerms"), this));
    fields->addRow(localised(QStringLiteral("Look in")),
        binder->makeMatrix(QStringLiteral("searchEntireSource"),
            { { 0, localised(QStringLiteral("The whole source")) },
                { 1, localised(QStringLiteral("The visible text")) } },
            this));
    fields->addRow(QString(), reverse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        accept();
        m_panels.pageSearchPanelOK();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        reject();
        m_panels.pageSearchPanelCancel();
    });
}

#include "moc_KstvPageSearchSheet.cpp"
