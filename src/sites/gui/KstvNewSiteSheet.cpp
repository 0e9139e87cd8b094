#include "sites/gui/KstvNewSiteSheet.h"

#include "platform/Localiser.h"
#include "sites/KstvSiteActions.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KstvNewSiteSheet::KstvNewSiteSheet(KstvSiteActions& actions, QWidget* parent)
    : QDialog(parent)
    , m_actions(actions)
{
    setWindowTitle(localised(QStringLiteral("New website")));
    setWindowModality(Qt::WindowModal);
    m_urlField = new QLineEdit(this);
    m_urlField->setObjectName(QStringLiteral("newURLField"));
    m_urlField->setPlaceholderText(QStringLiteral("https://www.example.com/"));
    m_nameField = new QLineEdit(this);
    m_nameField->setObjectName(QStringLiteral("newURLNameField"));
    auto* fields = new QFormLayout;
    fields->addRow(localised(QStringLiteral("Starting URL")), m_urlField);
    fields->addRow(localised(QStringLiteral("Name")), m_nameField);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The sheet closes before the site is made, as the new site's sheet could open again.
        accept();
        m_actions.newSheetOK(m_urlField->text(), m_nameField->text());
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        reject();
        m_actions.newSheetCancel();
    });
}

void KstvNewSiteSheet::begin(const QString& urlText)
{
    m_urlField->setText(urlText);
    m_nameField->clear();
    m_urlField->setFocus();
    open();
}
