#pragma once

#include <QDialog>

class KstvScanPanels;
class KstvSettingsForm;

/// The orphan-check sheet: where the site's files are (a server listed over FTP or SFTP, or a
/// local folder) and which of them to leave out. Its fields are the settings form's orphan fields.
class KstvOrphanCheckSheet final : public QDialog {
    Q_OBJECT
public:
    KstvOrphanCheckSheet(KstvScanPanels& panels, KstvSettingsForm& form, QWidget* parent);

    /// Opens the sheet window-modal.
    void begin() { open(); }

private:
    KstvScanPanels& m_panels;
};
