#pragma once

#include <QDialog>

class QPushButton;

/// The panel that offers help once, a few seconds after the first finished scan. It does not
/// hold the window: the person may go on working and close it later.
class KstvHelpOfferPanel final : public QDialog {
    Q_OBJECT
public:
    explicit KstvHelpOfferPanel(QWidget* parent);

    QPushButton* helpButton() const { return m_help; }
    QPushButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void helpRequested();

private:
    QPushButton* m_help = nullptr;
    QPushButton* m_close = nullptr;
};
