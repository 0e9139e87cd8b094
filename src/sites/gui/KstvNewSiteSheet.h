#pragma once

#include <QDialog>

class KstvSiteActions;
class QLabel;
class QLineEdit;

/// The new-site sheet: a starting URL and a name. OK checks both and, when they are fine,
/// closes it and goes to the site actions; otherwise the sheet stays open and says what is
/// wrong. Every other way of closing it (Cancel, Esc, the window's close button) cancels.
class KstvNewSiteSheet final : public QDialog {
    Q_OBJECT
public:
    KstvNewSiteSheet(KstvSiteActions& actions, QWidget* parent);

    /// Opens the sheet window-modal with the URL field filled and the name field empty.
    void begin(const QString& urlText);
    QLineEdit* urlField() const { return m_urlField; }
    QLineEdit* nameField() const { return m_nameField; }
    /// What is wrong with the input; hidden while nothing is.
    QLabel* problemLabel() const { return m_problem; }

private:
    void tryOK();

    KstvSiteActions& m_actions;
    QLineEdit* m_urlField = nullptr;
    QLineEdit* m_nameField = nullptr;
    QLabel* m_problem = nullptr;
};
