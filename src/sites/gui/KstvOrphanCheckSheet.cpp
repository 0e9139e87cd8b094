/*
 * Lays out the orphan-check dialog from widgets bound to controls of the settings form. A binder
 * owned by the sheet creates them and keeps both sides in step, so edits reach the form while the
 * sheet is open and not on OK. The OK button asks the scan panels to check the details and closes
 * the sheet only if they agree; the Cancel button closes it and then tells them.
 */
#include "sites/gui/KstvOrphanCheckSheet.h"

#include "platform/Localiser.h"
#include "sites/KstvScanPanels.h"
#include "sites/KstvSettingsForm.h"
#include "sites/gui/KstvSettingsBinder.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

KstvOrphanCheckSheet::KstvOrphanCheckSheet(KstvScanPanels& panels, KstvSettingsForm& form, QWidget* parent)
    : QDialog(parent)
    , m_panels(panels)
{
    setWindowTitle(localised(QStringLiteral("Orphaned pages")));
    setWindowModality(Qt::WindowModal);
    auto* binder = new KstvSettingsBinder(form, this);
    // The form decides which kind of widget a control name gets. Call this once per control: a
    // second call would make another widget and take the first one's place in the binder.
    const auto field = [this, binder](const char* control) { return binder->makeWidget(QLatin1String(control), this); };

    auto* fields = new QFormLayout;
    // The number in each cell is the tag the form receives for that choice, here 0 for the server
    // and 1 for a local folder.
    fields->addRow(localised(QStringLiteral("Compare with")),
        binder->makeMatrix(QStringLiteral("orphanFTPorLocal"),
            { { 0, localised(QStringLiteral("Files on the server")) },
                { 1, localised(QStringLiteral("A local folder")) } },
            this));
    fields->addRow(localised(QStringLiteral("Method")),
        binder->makeMatrix(
            QStringLiteral("orphanftpMethod"), { { 0, QStringLiteral("FTP") }, { 1, QStringLiteral("SFTP") } }, this));
    fields->addRow(localised(QStringLiteral("Server")), field("orphanftpserverField"));
    fields->addRow(localised(QStringLiteral("Port")), field("orphanftpPort"));
    fields->addRow(localised(QStringLiteral("User name")), field("orphanftpusernameField"));
    // This needs the form to know the control as a text field, since only then is the widget a
    // QLineEdit. The echo mode changes just what is drawn; the form still receives the typed text.
    auto* password = qobject_cast<QLineEdit*>(field("orphanftppasswordField"));
    password->setEchoMode(QLineEdit::Password);
    fields->addRow(localised(QStringLiteral("Password")), password);
    fields->addRow(localised(QStringLiteral("Folder")), field("orphanftpdirectoryField"));
    fields->addRow(localised(QStringLiteral("Listings at once")), field("orphanftpthreads"));

    auto* choose = new QPushButton(localised(QStringLiteral("Choose…")), this);
    auto* localRow = new QHBoxLayout;
    localRow->addWidget(field("orphanlocalStartingFile"), 1);
    localRow->addWidget(choose);
    fields->addRow(localised(QStringLiteral("Local starting file")), localRow);
    // The chooser opens without blocking, so it lives on the heap and deletes itself on closing;
    // each click makes a fresh one.
    connect(choose, &QPushButton::clicked, this, [this, &form] {
        auto* chooser = new QFileDialog(this, localised(QStringLiteral("Choose a file to open")));
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        chooser->setFileMode(QFileDialog::ExistingFile);
        chooser->setLabelText(QFileDialog::Accept, localised(QStringLiteral("Choose")));
        // The path is written to the form, not to the line edit, which the binder refreshes when
        // the form signals the change. Cancelling the chooser emits no fileSelected, so the former
        // path stays.
        connect(chooser, &QFileDialog::fileSelected, this,
            [&form](const QString& path) { form.setText(QStringLiteral("orphanlocalStartingFile"), path); });
        chooser->open();
    });

    // These two are made before their rows are added so their height can be set; the rows below
    // fetch them with binder->widget instead of making them twice.
    for (const char* control : { "orphanBlacklistField", "orphanFileBlacklistField" }) {
        if (auto* list = qobject_cast<QPlainTextEdit*>(field(control)))
            list->setFixedHeight(60);
    }
    fields->addRow(localised(QStringLiteral("Leave out pages containing")),
        binder->widget(QStringLiteral("orphanBlacklistField")));
    fields->addRow(
        localised(QStringLiteral("Leave out files")), binder->widget(QStringLiteral("orphanFileBlacklistField")));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Details that do not check out keep the sheet open for correction.
        if (m_panels.orphanSheetOK())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        reject();
        m_panels.orphanSheetCancel();
    });
}

#include "moc_KstvOrphanCheckSheet.cpp"
