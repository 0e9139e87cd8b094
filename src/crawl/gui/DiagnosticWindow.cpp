/*
 * Shows what a Diagnostic holds about a scan's first request, beside the state of three settings.
 * The constructor builds empty widgets; showDiagnostic fills them from the diagnostic, the form
 * and the starting-URL function, so the window is a snapshot until it is called again. The
 * diagnostic's texts and the starting URL pass through masked before they reach a widget, and the
 * preview renders the masked HTML too. The browser preview is built on the first show that allows
 * it, on a profile of its own that must be deleted after the page.
 */
#include "crawl/gui/DiagnosticWindow.h"

#include "crawl/Diagnostic.h"
#include "platform/Localiser.h"
#include "platform/web/DownloadRefusal.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteKeys.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Lines are not wrapped, so each header or source line stays on one row. The style hint lets font
// matching fall back to another fixed-width font where no family is called "monospace".
QPlainTextEdit* readOnlyText(QWidget* parent)
{
    auto* view = new QPlainTextEdit(parent);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = view->font();
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    view->setFont(font);
    return view;
}

// The three switches are shown, not edited here: the settings pane is where they change.
QCheckBox* readOnlyBox(const QString& title, QWidget* parent)
{
    auto* box = new QCheckBox(title, parent);
    // Blocking the mouse and the focus, rather than disabling the box, keeps it from being greyed
    // out, while setChecked still works from code.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

}

// Wraps the fixed diagnostic in a function so that both constructors share one path. The explicit
// Diagnostic& return type matters: without it the lambda would return by value. The diagnostic
// must outlive the window, since only a reference is captured.
DiagnosticWindow::DiagnosticWindow(
    Diagnostic& diagnostic, const KstvSettingsForm& form, std::function<QString()> startingUrl, QWidget* parent)
    : DiagnosticWindow([&diagnostic]() -> Diagnostic& { return diagnostic; }, form, std::move(startingUrl), parent)
{
}

// The form is kept by reference and must outlive the window. The diagnostic function must not be
// empty, because showDiagnostic calls it unchecked; an empty startingUrl is allowed and shows as
// blank text.
DiagnosticWindow::DiagnosticWindow(std::function<Diagnostic&()> diagnostic, const KstvSettingsForm& form,
    std::function<QString()> startingUrl, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_diagnostic(std::move(diagnostic))
    , m_form(form)
    , m_startingUrl(std::move(startingUrl))
{
    setWindowTitle(Diagnostic::windowTitle({}));
    resize(820, 640);

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    m_startingUrlField = new QLineEdit(this);
    m_startingUrlField->setReadOnly(true);
    fields->addRow(localised(QStringLiteral("Starting URL:")), m_startingUrlField);
    m_titleField = new QLineEdit(this);
    m_titleField->setReadOnly(true);
    fields->addRow(localised(QStringLiteral("Page title:")), m_titleField);
    layout->addLayout(fields);

    // The box and label parameters are references to pointers, so each call below sets the two
    // members passed to it. The row gets its owner when it is added to the layout.
    const auto summaryRow = [this, layout](QCheckBox*& box, QLabel*& label, const QString& title) {
        auto* row = new QHBoxLayout;
        box = readOnlyBox(title, this);
        label = new QLabel(this);
        label->setWordWrap(true);
        row->addWidget(box);
        row->addWidget(label, 1);
        layout->addLayout(row);
    };
    summaryRow(m_runJS, m_javaScriptInfo, localised(QStringLiteral("JavaScript")));
    summaryRow(m_handleCookies, m_cookieInfo, localised(QStringLiteral("Cookies")));
    summaryRow(m_attemptAuthentication, m_authenticationInfo, localised(QStringLiteral("Authentication")));

    m_tabs = new QTabWidget(this);
    m_trace = readOnlyText(m_tabs);
    m_request = readOnlyText(m_tabs);
    m_response = readOnlyText(m_tabs);
    m_source = readOnlyText(m_tabs);
    // The preview tab is there from the start but stays an empty holder until ensurePreview puts a
    // view into its layout.
    m_previewHolder = new QWidget(m_tabs);
    auto* previewLayout = new QVBoxLayout(m_previewHolder);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs->addTab(m_trace, localised(QStringLiteral("Trace")));
    m_tabs->addTab(m_request, localised(QStringLiteral("Request")));
    m_tabs->addTab(m_response, localised(QStringLiteral("Response")));
    m_tabs->addTab(m_source, localised(QStringLiteral("Page source")));
    m_tabs->addTab(m_previewHolder, localised(QStringLiteral("Page preview")));
    layout->addWidget(m_tabs, 1);
}

DiagnosticWindow::~DiagnosticWindow()
{
    // The engine wants a page gone before its profile.
    delete m_preview.data();
    // The view has already taken its page along as its child. If no preview was made, both
    // pointers are null and the deletes do nothing.
    delete m_previewProfile.data();
}

// Hides secrets in three passes: the diagnostic's own scrub, then each password now in the form,
// then the values of cookie headers. For example, "Set-Cookie: sid=abc; Path=/" becomes
// "Set-Cookie: ***". Passwords are read from the form on each call, so a changed one counts from
// the next show.
QString DiagnosticWindow::masked(const Diagnostic& diagnostic, const KstvSettingsForm& form, const QString& text)
{
    QString shown = diagnostic.scrub(text);
    for (const auto& entry : KstvSiteKeys::passwords) {
        const QString secret = form.text(QString::fromLatin1(entry.control));
        // An empty search string matches at every position, so without this test a blank password
        // field would scatter "***" through the whole text.
        if (!secret.isEmpty())
            shown.replace(secret, QLatin1String("***"));
    }
    // A cookie can be a session's login as good as a password.
    static const QRegularExpression cookieValue(QStringLiteral("^((?:Set-)?Cookie\\s*:\\s*)(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // Group 1 puts back the header name, colon and spacing as they were written; the multiline
    // option makes ^ and $ work on each line of a longer text.
    shown.replace(cookieValue, QStringLiteral("\\1***"));
    return shown;
}

void DiagnosticWindow::ensurePreview()
{
    // Makes the preview at most once while it exists. Turning the preview off afterwards does not
    // remove it, so setPreviewEnabled(false) has to come before the first show to keep the engine
    // out.
    if (m_preview || !m_previewEnabled)
        return;
    // A profile of its own, kept in memory: a preview must neither use nor change the scan's
    // cookies.
    m_previewProfile = new QWebEngineProfile(this);
    DownloadRefusal::install(m_previewProfile);
    m_preview = new QWebEngineView(m_previewHolder);
    // The page is parented to the view, which is what lets the destructor remove it before the
    // profile.
    m_preview->setPage(new QWebEnginePage(m_previewProfile, m_preview));
    m_previewHolder->layout()->addWidget(m_preview);
}

void DiagnosticWindow::showDiagnostic()
{
    // The diagnostic is fetched anew for each text, so a function that follows the current scan is
    // honoured. A new field that shows collected text should go through this as well.
    const auto safe = [this](const QString& text) { return masked(diagnostic(), m_form, text); };
    // Each switch is read once, so its box, its summary and, for JavaScript, the preview all agree
    // within one show.
    const bool runJS = m_form.isOn(QStringLiteral("runJS"));
    const bool cookies = m_form.isOn(QStringLiteral("handleCookies"));
    const bool authentication = m_form.isOn(QStringLiteral("attemptAuthenticate"));

    m_runJS->setChecked(runJS);
    m_handleCookies->setChecked(cookies);
    m_attemptAuthentication->setChecked(authentication);
    m_javaScriptInfo->setText(Diagnostic::javaScriptSummary(runJS));
    m_cookieInfo->setText(Diagnostic::cookieSummary(cookies));
    m_authenticationInfo->setText(Diagnostic::authenticationSummary(authentication));

    const QString html = safe(diagnostic().getHTMLString());
    m_source->setPlainText(html);
    ensurePreview();
    if (m_preview) {
        // These are set before setHtml so that the document loads under them, and again on each
        // show because the JavaScript switch may have changed.
        QWebEngineSettings* settings = m_preview->page()->settings();
        settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, runJS);
        if (html.isEmpty())
            m_preview->setHtml(QString());
        else
            m_preview->setHtml(html, QUrl(diagnostic().getBase()));
    }

    m_request->setPlainText(safe(diagnostic().getRequest()));
    m_response->setPlainText(safe(diagnostic().getResponse()));
    m_titleField->setText(safe(diagnostic().getTitle()));

    // Calling an empty std::function would throw, hence the test. The masked result also goes into
    // the window title.
    const QString startingUrl = m_startingUrl ? safe(m_startingUrl()) : QString();
    m_startingUrlField->setText(startingUrl);
    setWindowTitle(Diagnostic::windowTitle(startingUrl));

    m_trace->setPlainText(safe(diagnostic().trace()));

    show();
    raise();
    activateWindow();
}

void DiagnosticWindow::updateDiagnosticIfVisible()
{
    // A closed window keeps its old texts until it is next shown. For an open one the update also
    // raises and activates it.
    if (isVisible())
        showDiagnostic();
}

// These accessors read the widgets, not the diagnostic, so they return the masked text of the last
// show.
QString DiagnosticWindow::traceText() const { return m_trace->toPlainText(); }
QString DiagnosticWindow::requestText() const { return m_request->toPlainText(); }
QString DiagnosticWindow::responseText() const { return m_response->toPlainText(); }
QString DiagnosticWindow::sourceText() const { return m_source->toPlainText(); }
QString DiagnosticWindow::startingUrlText() const { return m_startingUrlField->text(); }
QString DiagnosticWindow::titleText() const { return m_titleField->text(); }
QString DiagnosticWindow::javaScriptInfo() const { return m_javaScriptInfo->text(); }
QString DiagnosticWindow::cookieInfo() const { return m_cookieInfo->text(); }
QString DiagnosticWindow::authenticationInfo() const { return m_authenticationInfo->text(); }

QString DiagnosticWindow::allShownText() const
{
    // The preview has no entry of its own because it renders the same HTML as the source view. A
    // new text view must be added here to be covered by the check for secrets.
    return QStringList { windowTitle(), startingUrlText(), titleText(), javaScriptInfo(), cookieInfo(),
        authenticationInfo(), traceText(), requestText(), responseText(), sourceText() }
        .join(QLatin1Char('\n'));
}

#include "moc_DiagnosticWindow.cpp"
