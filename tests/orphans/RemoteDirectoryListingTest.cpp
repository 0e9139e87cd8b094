#include "orphans/RemoteDirectoryListing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

FtpTransferResult exchangeOutcome(int exitStatus, const QByteArray& listing = {})
{
    FtpTransferResult result;
    result.exitStatus = exitStatus;
    result.listing = listing;
    if (exitStatus != 0)
        result.errorText = QStringLiteral("libcurl says %1").arg(exitStatus);
    return result;
}

const QByteArray oneFile = "-rw-r--r-- 1 o g 1 Dec 18 10:12 page.html\n";

FtpEndpoint someServer()
{
    FtpEndpoint endpoint;
    endpoint.server = QStringLiteral("ftp.example.test");
    endpoint.directory = QStringLiteral("www");
    return endpoint;
}

} // namespace

// The exit statuses a person can act on get their own text; any other keeps libcurl's account,
// so a failure is never logged without a reason.
TEST(RemoteDirectoryListing, NamesEachFailure)
{
    const struct {
        int exitStatus;
        const char* fixedText;
    } cases[] = {
        { 6, "Failed to connect or resource doesn't exist" },
        { 7, "Failed to connect or resource doesn't exist" },
        { 78, "Failed to connect or resource doesn't exist" },
        { 9, "Access denied to particular resource or directory" },
        { 67, "Username or password was not accepted" },
        { 1, "" },
        { 64, "" },
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(RemoteDirectoryListing::textForExitStatus(testCase.exitStatus), QString::fromUtf8(testCase.fixedText))
            << testCase.exitStatus;
        RemoteDirectoryListing listing(someServer(), QString(), { QStringLiteral("html") });
        listing.run([&](const FtpEndpoint&, const std::atomic<bool>*) { return exchangeOutcome(testCase.exitStatus); });
        EXPECT_FALSE(listing.succeeded());
        EXPECT_EQ(listing.exitStatus(), testCase.exitStatus);
        const QString expected = *testCase.fixedText ? QString::fromUtf8(testCase.fixedText)
                                                     : QStringLiteral("libcurl says %1").arg(testCase.exitStatus);
        EXPECT_EQ(listing.failureText(), expected) << testCase.exitStatus;
    }
}

// A time-out is tried once more; a second one, or any other failure, ends the listing, and only
// a successful run gives entries.
TEST(RemoteDirectoryListing, RetriesATimeOutOnce)
{
    const struct {
        const char* name;
        std::vector<int> statuses;
        int exchanges;
        int retries;
        int exitStatus;
        QStringList files;
    } cases[] = {
        { "answers at once", { 0 }, 1, 0, 0, { "page.html" } },
        { "times out, then answers", { 28, 0 }, 2, 1, 0, { "page.html" } },
        { "times out twice", { 28, 28, 0 }, 2, 1, 28, {} },
        { "refused login is not retried", { 67, 0 }, 1, 0, 67, {} },
        { "times out, then refused", { 28, 9 }, 2, 1, 9, {} },
    };
    for (const auto& testCase : cases) {
        int exchanges = 0;
        RemoteDirectoryListing listing(someServer(), QStringLiteral("www/a"), { QStringLiteral("html") });
        listing.run([&](const FtpEndpoint&, const std::atomic<bool>*) {
            const int status = testCase.statuses.at(std::size_t(exchanges++));
            return exchangeOutcome(status, status == 0 ? oneFile : QByteArray("ignored"));
        });
        EXPECT_EQ(exchanges, testCase.exchanges) << testCase.name;
        EXPECT_EQ(listing.numberOfRetries(), testCase.retries) << testCase.name;
        EXPECT_EQ(listing.exitStatus(), testCase.exitStatus) << testCase.name;
        EXPECT_EQ(listing.entries().files, testCase.files) << testCase.name;
    }
}

// An empty server is a failure without an exchange; "http://" typed in front is taken for ftp.
TEST(RemoteDirectoryListing, NormalisesTheServerText)
{
    const struct {
        QString server;
        QString sent;
    } cases[] = {
        { "ftp.example.test", "ftp.example.test" },
        { " http://example.test/ ", "ftp://example.test/" },
        { "HTTP://example.test", "ftp://example.test" },
        { "ftps://example.test", "ftps://example.test" },
        { "   ", "" },
    };
    for (const auto& testCase : cases) {
        FtpEndpoint endpoint = someServer();
        endpoint.server = testCase.server;
        RemoteDirectoryListing listing(endpoint, QString(), {});
        QString sent;
        listing.run([&](const FtpEndpoint& used, const std::atomic<bool>*) {
            sent = used.server;
            return exchangeOutcome(0);
        });
        EXPECT_EQ(sent, testCase.sent) << testCase.server.toStdString();
        EXPECT_EQ(listing.succeeded(), !testCase.sent.isEmpty()) << testCase.server.toStdString();
    }
}
