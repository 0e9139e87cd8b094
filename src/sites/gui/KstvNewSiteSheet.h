#pragma once

#include <QDialog>

class KstvSiteActions;
class QLineEdit;

/// The new-site sheet: a starting URL and a name. OK and Cancel close it and go to the site
/// actions, which decide what an empty URL means.
class KstvNewSiteSheet final : public QDialog {
    Q_OBJECT
public:
    KstvNewSiteSheet(KstvSiteActions& actions, QWidget* parent);

    /// Opens the sheet window-modal with the URL field filled and the name field empty.
    void begin(const QString& urlText);
    QLineEdit* urlField() const { return m_urlField; }
    QLineEdit* nameField() const { return m_nameField; }

private:
    KstvSiteActions& m_actions;
    QLineEdit* m_urlField = nullptr;
    QLineEdit* m_nameField = nullptr;
};
