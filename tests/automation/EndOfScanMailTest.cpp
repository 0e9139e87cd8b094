#include "automation/EndOfScanMail.h"

#include "../platform/SmtpTestSink.h"
#include "../support/TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

const QString summary = QStringLiteral("12 page(s) scanned\n3 pages without a title\n240 links checked, 5 bad\n");

} // namespace

// The subject is "Finished scanning" and the URL field as it stands; the summary lines end in
// line feeds with the SEO engine's lines between.
TEST(EndOfScanMail, SubjectAndSummary)
{
    EXPECT_EQ(
        EndOfScanMail::subject(QStringLiteral("https://shop.example/")), "Finished scanning https://shop.example/");
    EXPECT_EQ(EndOfScanMail::shortSummary(12, QStringLiteral("3 pages without a title\n"), 240, 5), summary);
    EXPECT_EQ(EndOfScanMail::shortSummary(0, QString(), 0, 0), "0 page(s) scanned\n0 links checked, 0 bad\n");
}

// The body is the summary, then the bad-links paragraph, then the SEO paragraph, each after an
// empty line and only when its file was written.
TEST(EndOfScanMail, BodyParagraphs)
{
    const QString bad = QStringLiteral("/reports/shop-202501150730-Bad-Links.csv");
    const QString seo = QStringLiteral("/reports/shop-202501150730-SEO.csv");
    const struct {
        QString badLinks;
        QString seo;
        QString expected;
    } cases[] = {
        { {}, {}, summary },
        { bad, {}, summary + "\n\nBad links file is saved to " + bad },
        { {}, seo, summary + "\n\nSEO file is saved to " + seo },
        { bad, seo, summary + "\n\nBad links file is saved to " + bad + "\n\nSEO file is saved to " + seo },
    };
    for (const auto& [badLinks, seoFile, expected] : cases)
        EXPECT_EQ(EndOfScanMail::body(summary, badLinks, seoFile), expected);
}

// The end-of-scan e-mail reaches the mail server with its subject and body; a recipient with a
// line break inside is refused and nothing is sent.
TEST(EndOfScanMail, ReachesTheMailServer)
{
    const SmtpTestSink sink(QStringLiteral(TARVELIN_SOURCE_DIR "/tests/platform/data"));
    if (sink.port() == 0)
        GTEST_SKIP() << "no python3 with aiosmtpd to run the SMTP sink";
    MailServer server { QStringLiteral("127.0.0.1"), sink.port(), MailSecurity::None,
        QStringLiteral("scanner@example.org"), {}, {} };
    const QString subject = EndOfScanMail::subject(QStringLiteral("https://shop.example/"));
    const QString body = EndOfScanMail::body(summary, QStringLiteral("/reports/bad.csv"), QString());
    QObject context;

    std::optional<Result<void>> refused;
    EndOfScanMail::send(server, QStringLiteral("owner@example.com\r\nBcc: victim@example.net"), subject, body, &context,
        [&](const Result<void>& result) { refused = result; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return refused.has_value(); }));
    ASSERT_FALSE(refused->ok());
    EXPECT_EQ(refused->error().kind, ErrorKind::InvalidInput);

    std::optional<Result<void>> sent;
    EndOfScanMail::send(server, QStringLiteral("  owner@example.com\n"), subject, body, &context,
        [&](const Result<void>& result) { sent = result; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sent.has_value(); }));
    ASSERT_TRUE(sent->ok()) << sent->error().message.toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sink.messageCount() == 1; }));
    const QJsonObject received = sink.message(1);
    EXPECT_EQ(received.value("to").toArray().first().toString(), "owner@example.com");
    EXPECT_EQ(received.value("subject").toString(), "Finished scanning https://shop.example/");
    QString expectedBody = body;
    expectedBody.replace("\n", "\r\n");
    EXPECT_EQ(received.value("body").toString(), expectedBody + "\r\n");
    EXPECT_EQ(sink.messageCount(), 1);
}
