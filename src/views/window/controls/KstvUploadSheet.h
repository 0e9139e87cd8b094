#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class KstvSitemapUploader;
class QCheckBox;
class QLineEdit;
class QPushButton;

/// The sheet that asks for the server before the XML sitemap is uploaded. OK stores the details
/// with the current site, then uploads; Cancel stores and uploads nothing.
class KstvUploadSheet final : public QDialog {
    Q_OBJECT
public:
    struct Details {
        QString server;
        QString username;
        QString password;
        QString directory;
        QString port;
        bool tls = false;
    };

    /// `saveDetails` writes the details into the current site's settings.
    KstvUploadSheet(KstvSitemapUploader& uploader, std::function<void(const Details&)> saveDetails, QWidget* parent);

    /// Shows the sheet over its window with the site's details.
    void begin(const Details& details);
    Details details() const;

    QLineEdit* serverField() const { return m_server; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void theSheetOK();

    KstvSitemapUploader& m_uploader;
    std::function<void(const Details&)> m_saveDetails;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_directory = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_tls = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
