#include "crawl/gui/DiagnosticWindow.h"
#include "crawl/Diagnostic.h"
#include "sites/KstvSettingsForm.h"

#include "TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class DiagnosticWindowTest : public ::testing::Test {
protected:
    DiagnosticWindowTest()
        : window(diagnostic, form, [this] { return startingUrl; })
    {
        diagnostic.setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(15, 7, 9, 42)); });
        window.setPreviewEnabled(false);
    }

    Diagnostic diagnostic;
    KstvSettingsForm form;
    QString startingUrl;
    DiagnosticWindow window;
};

}

// Before any scan the views are empty and the title names no URL; with a site it names its URL.
TEST_F(DiagnosticWindowTest, TitleFollowsTheStartingUrl)
{
    window.showDiagnostic();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Detailed diagnosis of request"));
    EXPECT_TRUE(window.traceText().isEmpty());
    EXPECT_TRUE(window.requestText().isEmpty());
    EXPECT_TRUE(window.startingUrlText().isEmpty());

    startingUrl = QStringLiteral("https://example.test/shop/");
    window.showDiagnostic();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Detailed diagnosis of request for: https://example.test/shop/"));
    EXPECT_EQ(window.startingUrlText(), startingUrl);
}

// Trace lines are shown with their time stamps, in order; the switches' summaries follow the form.
TEST_F(DiagnosticWindowTest, ShowsTraceRequestAndSummaries)
{
    diagnostic.addToTrace(QStringLiteral("request for https://example.test/ created and sent"));
    diagnostic.addToTrace(QStringLiteral("received response: 200 no error"));
    diagnostic.setRequest(QStringLiteral("Method: GET\nUser-Agent: test"));
    diagnostic.setTitle(QStringLiteral("Example shop"));
    diagnostic.setHTMLString(QStringLiteral("<html><title>Example shop</title></html>"));
    form.setOn(QStringLiteral("runJS"), true);

    window.showDiagnostic();
    const QStringList lines = window.traceText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("03:07:09.042 request for https://example.test/ created and sent"));
    EXPECT_EQ(lines.at(1), QStringLiteral("03:07:09.042 received response: 200 no error"));
    EXPECT_EQ(window.requestText(), QStringLiteral("Method: GET\nUser-Agent: test"));
    EXPECT_EQ(window.titleText(), QStringLiteral("Example shop"));
    EXPECT_TRUE(window.sourceText().contains(QLatin1String("<title>Example shop</title>")));
    EXPECT_EQ(window.javaScriptInfo(), QStringLiteral("Javascript is switched ON"));
    EXPECT_EQ(window.cookieInfo(), QStringLiteral("Cookie handling is switched OFF"));
    EXPECT_EQ(window.authenticationInfo(),
        QStringLiteral("Attempt authentication by sending username and password is switched OFF"));
}

// New lines wait for the next refresh; a refresh reaches an open window only.
TEST_F(DiagnosticWindowTest, RefreshesOnlyWhenVisible)
{
    diagnostic.addToTrace(QStringLiteral("first"));
    window.updateDiagnosticIfVisible();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.traceText().isEmpty());

    window.showDiagnostic();
    ASSERT_TRUE(window.isVisible());
    diagnostic.addToTrace(QStringLiteral("second"));
    EXPECT_FALSE(window.traceText().contains(QLatin1String("second")));
    window.updateDiagnosticIfVisible();
    EXPECT_TRUE(window.traceText().endsWith(QLatin1String(" second")));

    // A new scan clears the trace before its first line.
    diagnostic.clear();
    diagnostic.addToTrace(QStringLiteral("third"));
    window.updateDiagnosticIfVisible();
    EXPECT_EQ(window.traceText(), QStringLiteral("03:07:09.042 third"));
    window.close();
}

// No password, authorisation or cookie value appears anywhere in the window.
TEST_F(DiagnosticWindowTest, NoSecretIsShown)
{
    form.setText(QStringLiteral("authenticationPassword"), QStringLiteral("pa55-word"));
    form.setOn(QStringLiteral("attemptAuthenticate"), true);
    diagnostic.setRequest(QStringLiteral("Method: GET\nAuthorization: Basic dXNlcjpwYTU1\nCookie: session=abc123\n"
                                         "X-Note: pa55-word"));
    diagnostic.setResponse(QStringLiteral("HTTP 200\nSet-Cookie: token=zz99; Path=/"));
    diagnostic.addToTrace(QStringLiteral("sending credentials pa55-word for https://user:pa55-word@example.test/"));
    diagnostic.setHTMLString(QStringLiteral("<p>pa55-word</p>"));

    window.showDiagnostic();
    const QString shown = window.allShownText();
    for (const char* secret : { "pa55-word", "dXNlcjpwYTU1", "abc123", "zz99" })
        EXPECT_FALSE(shown.contains(QLatin1String(secret))) << secret;
    EXPECT_TRUE(window.requestText().contains(QLatin1String("Cookie: ***")));
    EXPECT_TRUE(window.responseText().contains(QLatin1String("Set-Cookie: ***")));
    window.close();
}

// With the page preview on, showing the page source works and the window survives its engine.
TEST(DiagnosticWindowPreview, ShowsWithThePreview)
{
    Diagnostic diagnostic;
    KstvSettingsForm form;
    auto window = std::make_unique<DiagnosticWindow>(diagnostic, form, [] { return QString(); });
    diagnostic.setHTMLString(QStringLiteral("<html><body><a href=\"/a\">a</a></body></html>"));
    diagnostic.setBase(QStringLiteral("http://127.0.0.1/"));
    window->showDiagnostic();
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(window->sourceText().contains(QLatin1String("href")));
    window.reset();
}
