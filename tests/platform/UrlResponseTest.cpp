/*
 * Checks how UrlResponse stores HTTP headers and answers questions about them. The tests build a
 * packed byte array one header at a time, or pass a list of name and value pairs, hand it to
 * UrlResponse::http and compare the lookups with expected answers. Order matters while packing,
 * because a continuation joins whichever header was appended last.
 */
#include "platform/UrlResponse.h"

#include <gtest/gtest.h>

namespace {

// Appends one header after another to a single array, so order, spelling and duplicates reach the
// response as listed.
QByteArray packedOf(const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QByteArray packed;
    for (const auto& [name, value] : headers)
        UrlResponse::appendHeader(packed, name, value);
    return packed;
}

}

// Headers are read back by name from their packed form as they were from lists: repeated names
// joined in order, any case, the first spelling kept, folded lines continued, and bytes inside a
// value (a byte 0 among them) never read as another header.
TEST(UrlResponse, ReadsHeadersByNameFromTheirPackedForm)
{
    QByteArray packed = packedOf({ { "Content-Type", "text/html; charset=utf-8" }, { "X-Twice", "a" },
        { "Set-Cookie", "s=1" }, { "x-TWICE", "b" }, { "set-cookie", "t=2" }, { "X-Folded", "first" } });
    // Must run after X-Folded is appended and before X-Zero is; one space joins the pieces, giving
    // "first second".
    UrlResponse::continueLastHeader(packed, "second");
    // The explicit 16 counts both zero bytes (1 + 1 + 8 + 1 + 5); a length taken from the text
    // would stop at the first.
    UrlResponse::appendHeader(packed, "X-Zero", QByteArrayView("a\0Location\0/evil", 16));
    UrlResponse::appendHeader(packed, "Caf\xc3\xa9", "yes");
    const UrlResponse response = UrlResponse::http(QStringLiteral("http://h/"), 200, packed);

    struct Case {
        const char* name;
        QString value;
        // An absent header and an empty value both compare equal to QString(), so presence needs
        // its own check.
        bool present;
    };
    const Case cases[] = {
        { "content-type", QStringLiteral("text/html; charset=utf-8"), true },
        { "X-TWICE", QStringLiteral("a, b"), true },
        { "X-Folded", QStringLiteral("first second"), true },
        { "X-Zero", QString::fromLatin1("a\0Location\0/evil", 16), true },
        { "Location", QString(), false },
        { "Missing", QString(), false },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(response.valueForHeader(QString::fromLatin1(test.name)), test.value) << test.name;
        EXPECT_EQ(response.hasHeader(QString::fromLatin1(test.name)), test.present) << test.name;
    }
    // The name was stored as UTF-8 bytes; case is ignored for the accented letter too.
    EXPECT_EQ(response.valueForHeader(QStringLiteral("CAFÉ")), QStringLiteral("yes"));
    EXPECT_EQ(response.mimeType(), QStringLiteral("text/html"));
    EXPECT_EQ(response.textEncodingName(), QStringLiteral("utf-8"));
    EXPECT_EQ(response.rawHeaderValues("SET-COOKIE"), (QList<QByteArray> { "s=1", "t=2" }));

    const QList<UrlResponse::Field> fields = response.headerFields();
    // Eight appended headers make six fields, since X-Twice and Set-Cookie each occur twice. A
    // mismatch ends the test before the indexing below.
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields[1], UrlResponse::Field(QStringLiteral("X-Twice"), QStringLiteral("a, b")));
    EXPECT_EQ(fields[2], UrlResponse::Field(QStringLiteral("Set-Cookie"), QStringLiteral("s=1, t=2")));
    ASSERT_EQ(response.rawHeaders().size(), 8);
    EXPECT_EQ(response.rawHeaders()[3], (QPair<QByteArray, QByteArray>("x-TWICE", "b")));

    // The list form gives the same response.
    const UrlResponse fromList = UrlResponse::http(QStringLiteral("http://h/"), 200, response.rawHeaders());
    EXPECT_EQ(fromList.headerFields(), fields);
}

// A repeated length counts only when every value agrees.
TEST(UrlResponse, ExpectedLengthFromRepeatedContentLength)
{
    const struct {
        QList<QPair<QByteArray, QByteArray>> headers;
        // -1 means no usable length: no header, a negative number, or 12 against 13.
        qint64 expected;
    } cases[] = {
        { { { "Content-Length", "12" } }, 12 },
        { { { "Content-Length", "12" }, { "content-length", "12" } }, 12 },
        { { { "Content-Length", "12" }, { "Content-Length", "13" } }, -1 },
        { { { "Content-Length", "-4" } }, -1 },
        { {}, -1 },
    };
    for (const auto& test : cases)
        EXPECT_EQ(
            UrlResponse::http(QStringLiteral("http://h/"), 200, test.headers).expectedContentLength(), test.expected);
}
