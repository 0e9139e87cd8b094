#pragma once

#include <QDialog>

class KstvScanPanels;
class KstvSettingsForm;

/// The page-search sheet: the text to look for, how to read it, where in a page to look, and
/// whether to list the pages that lack it. Its fields are the form's search controls.
class KstvPageSearchSheet final : public QDialog {
    Q_OBJECT
public:
    KstvPageSearchSheet(KstvScanPanels& panels, KstvSettingsForm& form, QWidget* parent);

    /// Opens the sheet window-modal.
    void begin() { open(); }

private:
    KstvScanPanels& m_panels;
};
