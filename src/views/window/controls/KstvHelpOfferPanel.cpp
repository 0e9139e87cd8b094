/*
 * Builds a non-modal dialog of one text and two buttons and turns each button into an outcome:
 * help accepts the dialog and emits helpRequested, the other rejects it.
 */
#include "views/window/controls/KstvHelpOfferPanel.h"

#include "platform/Localiser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KstvHelpOfferPanel::KstvHelpOfferPanel(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("offerHelpPanel"));
    setWindowTitle(localised(QStringLiteral("Your first scan is done")));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        localised(QStringLiteral("<p><b>Your first scan is finished.</b></p><p>The Results pane lists what the scan "
                                 "found: links, SEO, spelling, sitemap and more. Each pane has a page in the help "
                                 "book explaining what it shows and what you can do there.</p>")),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(this);
    m_help = buttons->addButton(localised(QStringLiteral("Open Help")), QDialogButtonBox::AcceptRole);
    m_close = buttons->addButton(localised(QStringLiteral("No Thanks")), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(m_help, &QPushButton::clicked, this, [this] {
        // Accepting first means the dialog is already hidden when a directly connected receiver of
        // helpRequested runs.
        accept();
        Q_EMIT helpRequested();
    });
    // A refusal sends no signal of this class, only QDialog's own rejected and finished; the
    // Escape key ends the same way.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

#include "moc_KstvHelpOfferPanel.cpp"
