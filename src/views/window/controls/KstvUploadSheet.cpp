/*
 * Collects the server details in a form, passes them to a save callback and then starts the
 * upload. begin() fills the fields from a Details value and details() builds one from them again.
 * The uploader receives no arguments, so the save callback is the only route from this form to the
 * transfer, and it has to run first.
 */
#include "views/window/controls/KstvUploadSheet.h"

#include "platform/Localiser.h"
#include "views/window/controls/KstvSitemapUploader.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KstvUploadSheet::KstvUploadSheet(
    KstvSitemapUploader& uploader, std::function<void(const Details&)> saveDetails, QWidget* parent)
    : QDialog(parent)
    , m_uploader(uploader)
    , m_saveDetails(std::move(saveDetails))
{
    setObjectName(QStringLiteral("ftpDialog"));
    setWindowTitle(localised(QStringLiteral("Upload sitemap")));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_server = new QLineEdit(this);
    m_username = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_directory = new QLineEdit(this);
    m_port = new QLineEdit(this);
    // The validator limits typing to numbers from 1 to 65535 and is owned by the field; the port
    // itself is still handled as text.
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    m_tls = new QCheckBox(localised(QStringLiteral("Use TLS (ftps)")), this);
    form->addRow(localised(QStringLiteral("Server:")), m_server);
    form->addRow(localised(QStringLiteral("Username:")), m_username);
    form->addRow(localised(QStringLiteral("Password:")), m_password);
    form->addRow(localised(QStringLiteral("Directory:")), m_directory);
    form->addRow(localised(QStringLiteral("Port:")), m_port);
    form->addRow(QString(), m_tls);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(localised(QStringLiteral("Upload")), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(localised(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    layout->addWidget(buttons);
    connect(m_ok, &QPushButton::clicked, this, &KstvUploadSheet::theSheetOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Overwrites all the fields, so edits left from an earlier opening do not carry over into this
// one.
void KstvUploadSheet::begin(const Details& details)
{
    m_server->setText(details.server);
    m_username->setText(details.username);
    m_password->setText(details.password);
    m_directory->setText(details.directory);
    m_port->setText(details.port);
    m_tls->setChecked(details.tls);
    open();
}

KstvUploadSheet::Details KstvUploadSheet::details() const
{
    // The values are matched to the members of Details by position, and most are strings, so
    // reordering the struct would swap them without an error. Typing " 21 " as the port yields
    // "21", whereas spaces in the username and password are kept because they may be significant.
    return { m_server->text().trimmed(), m_username->text(), m_password->text(), m_directory->text().trimmed(),
        m_port->text().trimmed(), m_tls->isChecked() };
}

void KstvUploadSheet::theSheetOK()
{
    accept();
    // The password leaves the field once it is stored: the sheet is reused for the next upload.
    const Details chosen = details();
    // The copy has to be taken before this line, or the callback would receive an empty password.
    m_password->clear();
    // The callback is optional; calling an empty std::function would throw.
    if (m_saveDetails)
        m_saveDetails(chosen);
    m_uploader.transferFiles();
}

#include "moc_KstvUploadSheet.cpp"
