#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class Diagnostic;
class KstvSettingsForm;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWebEngineProfile;
class QWebEngineView;

/// The starting-URL diagnosis window of one site window: what the crawl collected about the first
/// request of the current scan (trace, request, page source, title) beside the three settings that
/// most often explain a failed start. It shows the `Diagnostic`'s texts as they were when it was
/// last shown: new trace lines appear at the next `showDiagnostic`.
///
/// Nothing secret reaches the screen: every text is scrubbed by the `Diagnostic` and, on top of
/// that, of the form's passwords and of cookie header values.
class DiagnosticWindow final : public QWidget {
    Q_OBJECT
public:
    /// `startingUrl` answers the current site's starting URL ("" when no site is selected).
    DiagnosticWindow(Diagnostic& diagnostic, const KstvSettingsForm& form, std::function<QString()> startingUrl,
        QWidget* parent = nullptr);
    /// `diagnostic` answers the diagnostic to show (the current scan's) each time it is shown.
    DiagnosticWindow(std::function<Diagnostic&()> diagnostic, const KstvSettingsForm& form,
        std::function<QString()> startingUrl, QWidget* parent = nullptr);
    ~DiagnosticWindow() override;

    /// Fills every view from the diagnostic and the form and brings the window to the front.
    void showDiagnostic();
    /// `showDiagnostic` when the window is open; nothing otherwise.
    void updateDiagnosticIfVisible();

    /// The page preview is made on first show; tests that need no browser engine turn it off.
    void setPreviewEnabled(bool enabled) { m_previewEnabled = enabled; }

    /// The texts shown, for tests.
    QString traceText() const;
    QString requestText() const;
    QString responseText() const;
    QString sourceText() const;
    QString startingUrlText() const;
    QString titleText() const;
    QString javaScriptInfo() const;
    QString cookieInfo() const;
    QString authenticationInfo() const;
    /// Every text of the window, joined (to check that no secret appears anywhere).
    QString allShownText() const;

    /// `text` without the passwords of the form and with cookie header values hidden.
    static QString masked(const Diagnostic& diagnostic, const KstvSettingsForm& form, const QString& text);

private:
    void ensurePreview();

    const Diagnostic& diagnostic() const { return m_diagnostic(); }

    std::function<Diagnostic&()> m_diagnostic;
    const KstvSettingsForm& m_form;
    std::function<QString()> m_startingUrl;
    bool m_previewEnabled = true;

    QLineEdit* m_startingUrlField = nullptr;
    QLineEdit* m_titleField = nullptr;
    QLabel* m_javaScriptInfo = nullptr;
    QLabel* m_cookieInfo = nullptr;
    QLabel* m_authenticationInfo = nullptr;
    QCheckBox* m_runJS = nullptr;
    QCheckBox* m_handleCookies = nullptr;
    QCheckBox* m_attemptAuthentication = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPlainTextEdit* m_trace = nullptr;
    QPlainTextEdit* m_request = nullptr;
    QPlainTextEdit* m_response = nullptr;
    QPlainTextEdit* m_source = nullptr;
    QWidget* m_previewHolder = nullptr;
    QPointer<QWebEngineView> m_preview;
    QPointer<QWebEngineProfile> m_previewProfile;
};
