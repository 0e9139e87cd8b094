#include "platform/MailMessage.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

MailMessage plainMessage()
{
    MailMessage message;
    message.sender = QStringLiteral("scanner@example.org");
    message.recipients = QStringList { QStringLiteral("owner@example.com") };
    message.subject = QStringLiteral("Finished scanning https://example.com/");
    message.body = QStringLiteral("12 page(s) scanned\n");
    message.date = QDateTime(QDate(2025, 1, 15), QTime(7, 30), QTimeZone(3600));
    message.messageId = QStringLiteral("fixed@example.org");
    return message;
}

// The text of every "=?UTF-8?B?...?=" word of a header value, decoded and joined.
QByteArray decodedWords(const QByteArray& value, bool* eachWordWhole)
{
    QByteArray joined;
    *eachWordWhole = true;
    qsizetype from = 0;
    while ((from = value.indexOf("=?UTF-8?B?", from)) >= 0) {
        const qsizetype end = value.indexOf("?=", from + 10);
        const QByteArray word = QByteArray::fromBase64(value.mid(from + 10, end - from - 10));
        *eachWordWhole = *eachWordWhole && QString::fromUtf8(word).toUtf8() == word;
        joined += word;
        from = end + 2;
    }
    return joined;
}

QByteArray headerValue(const QByteArray& message, const QByteArray& name)
{
    const qsizetype start = message.indexOf("\r\n" + name + ": ");
    const qsizetype valueStart = start + name.size() + 4;
    qsizetype end = valueStart;
    // A folded value goes on over lines that begin with a space.
    while ((end = message.indexOf("\r\n", end)) >= 0 && message.at(end + 2) == ' ')
        end += 2;
    return message.mid(valueStart, end - valueStart);
}

} // namespace

// An address is trimmed at both ends; a line break inside, or anything that is no plain address,
// is refused so it can never add a header field.
TEST(MailMessage, AddressesAreTrimmedAndCheckedForInjection)
{
    const struct {
        const char* text;
        const char* expected; // nullptr: refused
    } cases[] = {
        { "owner@example.com", "owner@example.com" },
        { "  owner@example.com\r\n", "owner@example.com" },
        { "owner@example.com\r\nBcc: victim@example.net", nullptr },
        { "owner@example.com\nBcc: victim@example.net", nullptr },
        { "owner@exam\rple.com", nullptr },
        { "", nullptr },
        { "example.com", nullptr },
        { "@example.com", nullptr },
        { "owner@", nullptr },
        { "the owner@example.com", nullptr },
        { "Owner <owner@example.com>", nullptr },
        { "a@example.com, b@example.com", nullptr },
        { "owner@bücher.de", "owner@xn--bcher-kva.de" },
        { "jürgen@example.com", nullptr },
    };
    for (const auto& [text, expected] : cases) {
        const Result<QString> address = MailMessage::checkedAddress(QString::fromUtf8(text));
        if (!expected) {
            EXPECT_FALSE(address.ok()) << text;
            continue;
        }
        ASSERT_TRUE(address.ok()) << text << ": " << address.error().message.toStdString();
        EXPECT_EQ(address.value(), QString::fromUtf8(expected)) << text;
    }
}

// Every header field refuses a carriage return or a line feed, and says which field.
TEST(MailMessage, HeaderFieldsRefuseLineBreaks)
{
    const struct {
        const char* field;
        void (*spoil)(MailMessage&);
    } cases[] = {
        { "sender", [](MailMessage& m) { m.sender = QStringLiteral("scanner@example.org\r\nBcc: x@example.net"); } },
        { "recipient",
            [](MailMessage& m) { m.recipients = { QStringLiteral("owner@example.com\nBcc: x@example.net") }; } },
        { "subject", [](MailMessage& m) { m.subject = QStringLiteral("Finished\r\nBcc: x@example.net"); } },
        { "subject", [](MailMessage& m) { m.subject = QStringLiteral("Finished\rscanning"); } },
        { "message id", [](MailMessage& m) { m.messageId = QStringLiteral("a@b>\r\nBcc: x@example.net"); } },
    };
    for (const auto& [field, spoil] : cases) {
        MailMessage message = plainMessage();
        spoil(message);
        const Result<QByteArray> bytes = message.toBytes();
        ASSERT_FALSE(bytes.ok()) << field;
        EXPECT_EQ(bytes.error().kind, ErrorKind::InvalidInput) << field;
        EXPECT_FALSE(bytes.error().message.isEmpty()) << field;
    }
    MailMessage noRecipient = plainMessage();
    noRecipient.recipients.clear();
    EXPECT_FALSE(noRecipient.toBytes().ok());
}

// A plain ASCII message: fixed header fields with CR LF line ends, the date in RFC 5322 form and
// a 7bit body whose bare line feeds became CR LF.
TEST(MailMessage, PlainMessageText)
{
    MailMessage message = plainMessage();
    message.body = QStringLiteral("one\ntwo\r\nthree\rfour");
    const Result<QByteArray> bytes = message.toBytes();
    ASSERT_TRUE(bytes.ok()) << bytes.error().message.toStdString();
    EXPECT_EQ(bytes.value(),
        QByteArray("Date: Wed, 15 Jan 2025 07:30:00 +0100\r\n"
                   "From: scanner@example.org\r\n"
                   "To: owner@example.com\r\n"
                   "Subject: Finished scanning https://example.com/\r\n"
                   "Message-ID: <fixed@example.org>\r\n"
                   "MIME-Version: 1.0\r\n"
                   "Content-Type: text/plain; charset=UTF-8\r\n"
                   "Content-Transfer-Encoding: 7bit\r\n"
                   "\r\n"
                   "one\r\ntwo\r\nthree\r\nfour\r\n"));

    // A made message id sits on the sender's domain.
    message.messageId.clear();
    const QByteArray made = message.toBytes().value();
    EXPECT_TRUE(QString::fromLatin1(headerValue(made, "Message-ID"))
                    .contains(QRegularExpression(QStringLiteral("^<[0-9a-f-]{36}@example\\.org>$"))))
        << headerValue(made, "Message-ID").toStdString();
}

// RFC 5322 dates are English whatever the locale, with the zone as a signed offset.
TEST(MailMessage, DatesInEnglishWithTheirOffset)
{
    EXPECT_EQ(MailMessage::formatDate(QDateTime(QDate(2024, 12, 1), QTime(23, 5, 9), QTimeZone(-(3 * 3600 + 1800)))),
        "Sun, 01 Dec 2024 23:05:09 -0330");
    EXPECT_EQ(MailMessage::formatDate(QDateTime(QDate(2025, 6, 2), QTime(0, 0), QTimeZone::utc())),
        "Mon, 02 Jun 2025 00:00:00 +0000");
}

// A subject beyond printable ASCII becomes RFC 2047 encoded words of at most 75 characters, each
// holding whole characters, that decode to the subject; ASCII stays as written.
TEST(MailMessage, SubjectsAreEncodedWordsWhenNotAscii)
{
    EXPECT_EQ(MailMessage::encodedSubject(QStringLiteral("Finished scanning https://example.com/")),
        "Finished scanning https://example.com/");
    const QString subjects[] = {
        QStringLiteral("Finished scanning https://bücher.example/"),
        QStringLiteral("Fertig: ") + QString(40, QChar(0x00e9)) + QStringLiteral("€€€€€€€€€€€€€")
            + QString(30, QChar(0x4e2d)),
        QStringLiteral("Looks =?encoded?= but is not"),
        QStringLiteral("Emoji "
                       "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                       "\U0001F600\U0001F600"),
    };
    for (const QString& subject : subjects) {
        const QByteArray encoded = MailMessage::encodedSubject(subject);
        for (const QByteArray& line : encoded.split('\n')) {
            const QByteArray word = line.trimmed();
            EXPECT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.toStdString();
            EXPECT_LE(word.size(), 75) << word.toStdString();
        }
        bool eachWordWhole = false;
        EXPECT_EQ(QString::fromUtf8(decodedWords(encoded, &eachWordWhole)), subject);
        EXPECT_TRUE(eachWordWhole) << subject.toStdString();
    }
}

// A body beyond ASCII travels as base64 of its UTF-8 in lines of at most 76 characters.
TEST(MailMessage, NonAsciiBodyIsBase64OfUtf8)
{
    MailMessage message = plainMessage();
    message.body = QStringLiteral("Prüfung fertig\n") + QString(100, QChar(0x00e5));
    const QByteArray bytes = message.toBytes().value();
    EXPECT_EQ(headerValue(bytes, "Content-Transfer-Encoding"), "base64");
    const QByteArray encoded = bytes.mid(bytes.indexOf("\r\n\r\n") + 4);
    for (const QByteArray& line : encoded.split('\n'))
        EXPECT_LE(line.trimmed().size(), 76);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(encoded)),
        QStringLiteral("Prüfung fertig\r\n") + QString(100, QChar(0x00e5)));
}
