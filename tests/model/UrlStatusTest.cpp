/*
 * Tables of statuses run through UrlStatus and KstvUrl to pin how a status is written, read back
 * and judged. The first test goes from a status to its text and numbers, and the second from a
 * text to its kind and code. The third puts a status on a record and reads it under given
 * ModelSettings, so it covers the shown text, the bad, exempt and dubious answers and the colour
 * together. The tests share no state, and each loop names its row in failures.
 */
#include "ModelTestSupport.h"

#include "model/CommonFunctions.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "model/UrlStatus.h"
#include "platform/UrlError.h"

#include <gtest/gtest.h>

#include <set>

using ModelTest::FakeOwner;
using Kind = UrlStatus::Kind;

// Records, scan files and exports keep the texts they always had: each kind gives its text, and a
// text read back gives the same text again.
TEST(UrlStatus, EveryKindGivesItsStoredText)
{
    struct Case {
        // The expected numbers are spelled out as well as compared with CommonFunctions, so a
        // mistake made alike in both implementations still fails.
        UrlStatus status;
        const char* text; // null: no text
        int firstValue;
        int threeCharacterValue;
    };
    // Some kinds share a text: RecurringRedirect and RecurringMetaRefresh both give "recurring
    // redirect", and TimedOut matches the text of the transport error above it. A null reason
    // still leaves the space after the code, as in "404 ". A short number counts whole, so "7 odd"
    // gives 7 for both values.
    const Case cases[] = {
        { UrlStatus(), nullptr, 0, 0 },
        { UrlStatus::of(Kind::Cleared), "", 0, 0 },
        { UrlStatus::http(200, QStringLiteral("OK")), "200 OK", 2, 200 },
        { UrlStatus::http(404, QString()), "404 ", 4, 404 },
        { UrlStatus::headerRefresh(301), "301 header field refresh", 3, 301 },
        { UrlStatus::transportError(UrlError::TimedOut, QStringLiteral("The request timed out")),
            "The request timed out", 0, 0 },
        { UrlStatus::of(Kind::NotChecked), "Not checked", 0, 0 },
        { UrlStatus::of(Kind::DisallowedByRobots), "Disallowed by robots.txt", 0, 0 },
        { UrlStatus::of(Kind::MissingLinkUrl), "missing link url", 0, 0 },
        { UrlStatus::of(Kind::BadlyFormedUrl), "badly formed url", 0, 0 },
        { UrlStatus::of(Kind::TimedOut), "The request timed out", 0, 0 },
        { UrlStatus::of(Kind::FileDoesntExist), "file doesnt exist", 0, 0 },
        { UrlStatus::of(Kind::RecurringRedirect), "recurring redirect", 0, 0 },
        { UrlStatus::of(Kind::RecurringMetaRefresh), "recurring redirect", 0, 0 },
        { UrlStatus::of(Kind::RecurringRefresh), "recurring refresh", 0, 0 },
        { UrlStatus::of(Kind::RedirectionToNowhere), "redirection to nowhere", 0, 0 },
        { UrlStatus::of(Kind::RequiresAuthentication), "requires authentication", 0, 0 },
        { UrlStatus::of(Kind::LinkedInBlocking), "999 LinkedIn blocking automated testing", 9, 999 },
        { UrlStatus::of(Kind::NotHttp), "200 no error (not http)", 2, 200 },
        { UrlStatus::of(Kind::CaseMayNotMatch), "File exists, but case may not match", 0, 0 },
        { UrlStatus::of(Kind::Soft404), "404 'soft 404'", 4, 404 },
        { UrlStatus::of(Kind::UserMarkedFixed), "200 user marked fixed", 2, 200 },
        { UrlStatus::of(Kind::ViewerReference), "ZEVO zref", 0, 0 },
        { UrlStatus::fromText(QStringLiteral("7 odd")), "7 odd", 7, 7 },
    };
    // Collects the kinds met in the table for the completeness check after the loop.
    std::set<Kind> seen;
    for (const Case& c : cases) {
        // A null text must stay a null QString here, because the row for UrlStatus() is told from
        // Cleared by nullness alone.
        const QString expected = c.text ? QString::fromUtf8(c.text) : QString();
        const QString context = c.text ? expected : QStringLiteral("(none)");
        seen.insert(c.status.kind());
        EXPECT_EQ(c.status.text(), expected) << context.toStdString();
        // QString's == treats null and empty as equal, so the comparison above cannot tell no
        // status from a cleared one; this line does.
        EXPECT_EQ(c.status.text().isNull(), c.text == nullptr) << context.toStdString();
        EXPECT_EQ(c.status.isEmpty(), expected.isEmpty()) << context.toStdString();
        EXPECT_EQ(c.status.firstValue(), CommonFunctions::statusFirstValue(expected)) << context.toStdString();
        EXPECT_EQ(c.status.firstValue(), c.firstValue) << context.toStdString();
        EXPECT_EQ(c.status.threeCharacterValue(), c.threeCharacterValue) << context.toStdString();
        EXPECT_EQ(c.status.threeCharacterValue(), CommonFunctions::statusThreeCharacterValue(expected))
            << context.toStdString();
        // Only the text is compared, not the kind, since a text shared by two kinds cannot bring
        // both of them back.
        EXPECT_EQ(UrlStatus::fromText(expected).text(), expected) << context.toStdString();
        if (c.status.kind() != Kind::Text && c.status.kind() != Kind::TransportError) {
            // This depends on the order of the enumerators: those up to HeaderRefresh have no
            // source text and the later ones do, leaving out the two kinds skipped above. Moving a
            // kind across that point breaks the check.
            EXPECT_EQ(UrlStatus::sourceText(c.status.kind()).isNull(), c.status.kind() <= Kind::HeaderRefresh)
                << context.toStdString();
        }
    }
    // A kind that kindCount includes but no row uses makes the set too small, so a new kind needs
    // a row in the table.
    EXPECT_EQ(int(seen.size()), UrlStatus::kindCount) << "a kind has no case";
}

// A text from a scan file becomes the kind that makes it, so the rules below treat it alike.
TEST(UrlStatus, StoredTextsReadBackAsTheirKinds)
{
    struct Case {
        const char* text;
        Kind kind;
        int code;
    };
    // Fixed texts win over the pattern of a code and a reason: "200 user marked fixed" becomes
    // UserMarkedFixed with code 0, not Http with 200. The match is exact, so a final full stop
    // turns the timeout text into plain Text.
    const Case cases[] = {
        { "", Kind::Cleared, 0 },
        { "200 OK", Kind::Http, 200 },
        { "999 x", Kind::Http, 999 },
        { "302 header field refresh", Kind::HeaderRefresh, 302 },
        { "200 user marked fixed", Kind::UserMarkedFixed, 0 },
        { "404 'soft 404'", Kind::Soft404, 0 },
        { "Not checked", Kind::NotChecked, 0 },
        { "ZEVO zref", Kind::ViewerReference, 0 },
        { "file is directory", Kind::TransportError, UrlError::FileIsDirectory },
        // A code with a leading zero would not be written back as it was.
        { "020 x", Kind::Text, 0 },
        { "2000 x", Kind::Text, 0 },
        { "The request timed out.", Kind::Text, 0 },
    };
    for (const Case& c : cases) {
        const UrlStatus status = UrlStatus::fromText(QString::fromUtf8(c.text));
        EXPECT_EQ(status.kind(), c.kind) << c.text;
        EXPECT_EQ(status.code(), c.code) << c.text;
        // This round trip is why "020 x" stays Text: held as the number 20, it would come back as
        // "20 x".
        EXPECT_EQ(status.text(), QString::fromUtf8(c.text)) << c.text;
    }
    // Null means no status and gives None, while the empty string in the table gives Cleared.
    EXPECT_EQ(UrlStatus::fromText(QString()).kind(), Kind::None);
}

// Whether a record is bad, exempt or coloured follows its kind and the settings it is read with,
// including a redirect chain that hides the fixed texts while it is shown.
TEST(UrlStatus, BadExemptAndColourByKindAndSettings)
{
    struct Case {
        const char* name;
        UrlStatus status;
        bool redirected;
        bool blacklisted;
        bool flagBlacklisted;
        bool dontReportRedirects;
        const char* shown;
        // The value expected from shouldBeMemberOfBadCollection, which is true for "200 OK" and
        // false for "404 Not Found".
        bool notBad;
        bool exempt;
        int colour;
    };
    const UrlStatus robots = UrlStatus::of(Kind::DisallowedByRobots);
    // This and the refused connection below are both transport errors, yet only this one is
    // expected as not bad with colour 0, so the kind alone does not settle the answer.
    const UrlStatus directory
        = UrlStatus::transportError(UrlError::FileIsDirectory, QStringLiteral("file is directory"));
    const UrlStatus refused
        = UrlStatus::transportError(UrlError::CannotConnectToHost, QStringLiteral("Could not connect to the server"));
    // Rows come in pairs that differ in one setting. With the chain shown, robots reads
    // "Disallowed by robots.txt < 301 Moved", loses its exemption and gets colour 4; with it
    // hidden, it is exempt with colour 0. Flagging a blacklisted link raises 200 to colour 2 but
    // leaves 404 at 3. Hiding redirects does not clear a status that is itself a 302.
    const Case cases[] = {
        { "robots", robots, false, false, false, false, "Disallowed by robots.txt", true, true, 0 },
        { "robots after a hop, chain shown", robots, true, false, false, false, "Disallowed by robots.txt < 301 Moved",
            false, false, 4 },
        { "robots after a hop, chain hidden", robots, true, false, false, true, "Disallowed by robots.txt", true, true,
            0 },
        { "cleared after a hop, chain shown", UrlStatus::of(Kind::Cleared), true, false, false, false, " < 301 Moved",
            false, false, 4 },
        { "cleared after a hop, chain hidden", UrlStatus::of(Kind::Cleared), true, false, false, true, "", true, false,
            0 },
        { "directory", directory, false, false, false, false, "file is directory", true, false, 0 },
        { "refused", refused, false, false, false, false, "Could not connect to the server", false, false, 4 },
        { "missing url", UrlStatus::of(Kind::MissingLinkUrl), false, false, false, false, "missing link url", false,
            true, 3 },
        { "timed out", UrlStatus::of(Kind::TimedOut), false, false, false, false, "The request timed out", false, false,
            4 },
        { "fixed", UrlStatus::of(Kind::UserMarkedFixed), false, false, false, false, "200 user marked fixed", true,
            false, 0 },
        { "soft 404", UrlStatus::of(Kind::Soft404), false, false, false, false, "404 'soft 404'", false, false, 3 },
        { "linkedin", UrlStatus::of(Kind::LinkedInBlocking), false, false, false, false,
            "999 LinkedIn blocking automated testing", true, false, 2 },
        { "not found, blacklisted and flagged", UrlStatus::http(404, QStringLiteral("Not Found")), false, true, true,
            false, "404 Not Found", false, false, 3 },
        { "ok, blacklisted and flagged", UrlStatus::http(200, QStringLiteral("OK")), false, true, true, false, "200 OK",
            true, false, 2 },
        { "ok after a hop, chain shown", UrlStatus::http(200, QStringLiteral("OK")), true, false, false, false,
            "200 OK < 301 Moved", true, false, 2 },
        { "ok after a hop, chain hidden", UrlStatus::http(200, QStringLiteral("OK")), true, false, false, true,
            "200 OK", true, false, 0 },
        { "found, redirects not reported", UrlStatus::http(302, QStringLiteral("Found")), false, false, false, true,
            "302 Found", false, false, 2 },
        { "server error", UrlStatus::http(503, QStringLiteral("Service Unavailable")), false, false, false, false,
            "503 Service Unavailable", false, false, 4 },
    };
    for (const Case& c : cases) {
        KstvUrl record;
        record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/a"), false);
        record.setIsBlacklisted(c.blacklisted);
        if (c.redirected)
            record.addRedirWithStatusReason(QStringLiteral("http://a.com/b"), QStringLiteral("301 Moved"), 0);
        // Set after the hop, so the record ends up with the row's status whatever adding the hop
        // did to it.
        record.setStatus(c.status);
        ModelSettings display;
        display.flagBlacklisted = c.flagBlacklisted;
        display.dontReportRedirects = c.dontReportRedirects;
        // The stored status stays free of the redirect chain, which appears only in the text built
        // for the given settings.
        EXPECT_EQ(record.status(), c.status) << c.name;
        EXPECT_EQ(record.getStatus(display), QString::fromUtf8(c.shown)) << c.name;
        // A cleared status still counts as shown when a visible chain gives it the text " < 301
        // Moved".
        EXPECT_EQ(record.hasShownStatus(display), !record.getStatus(display).isEmpty()) << c.name;
        EXPECT_EQ(record.shouldBeMemberOfBadCollection(display), c.notBad) << c.name;
        EXPECT_EQ(record.isExempt(display), c.exempt) << c.name;
        EXPECT_EQ(CommonFunctions::getColourForKstvUrl(record, display), c.colour) << c.name;
        // Ties the dubious collection to colour 2 in both directions, so a change to one rule has
        // to be matched in the other.
        EXPECT_EQ(record.shouldBeMemberOfDubiusCollection(display), c.colour == 2) << c.name;
    }
}
