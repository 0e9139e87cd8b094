/*
 * Asks for a starting URL and a name in a window-modal dialog and hands the outcome to the site
 * actions. begin resets the fields and opens the dialog; tryOK then checks the input and either
 * shows the problem and stays open, or closes and calls newSheetOK. A rejected dialog leads to
 * newSheetCancel instead.
 */
#include "sites/gui/KstvNewSiteSheet.h"

#include "platform/Localiser.h"
#include "sites/KstvSiteActions.h"
#include "sites/KstvSiteInput.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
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
    // Wide enough for a typical URL with its path.
    m_urlField->setMinimumWidth(420);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("newSiteProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_problem->hide();
    auto* fields = new QFormLayout;
    fields->addRow(localised(QStringLiteral("Starting URL")), m_urlField);
    fields->addRow(localised(QStringLiteral("Name")), m_nameField);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    // OK goes to tryOK rather than straight to accept, as bad input must be able to keep the sheet
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, &KstvNewSiteSheet::tryOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Esc, Cancel and the close button all end here, and each ends a duplicate being made.
    connect(this, &QDialog::rejected, this, [this] { m_actions.newSheetCancel(); });
}

void KstvNewSiteSheet::tryOK()
{
    // One problem is shown at a time: the name is checked only once the URL passes, and `wrong`
    // tracks which field gets the focus.
    QString problem = KstvSiteInput::startingUrlProblem(m_urlField->text());
    QLineEdit* wrong = m_urlField;
    if (problem.isEmpty()) {
        problem = KstvSiteInput::siteNameProblem(m_nameField->text());
        wrong = m_nameField;
    }
    if (!problem.isEmpty()) {
        m_problem->setText(problem);
        m_problem->show();
        wrong->setFocus();
        return;
    }
    // The sheet closes before the site is made, as the new site's sheet could open again.
    accept();
    // The checks above see the text as typed; surrounding spaces are removed only here.
    m_actions.newSheetOK(m_urlField->text().trimmed(), m_nameField->text().trimmed());
}

void KstvNewSiteSheet::begin(const QString& urlText)
{
    // The same sheet can be opened repeatedly, so what the last use left behind is cleared before
    // it shows.
    m_urlField->setText(urlText);
    m_nameField->clear();
    m_problem->hide();
    m_urlField->setFocus();
    open();
}

#include "moc_KstvNewSiteSheet.cpp"
