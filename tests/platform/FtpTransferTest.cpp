#include "platform/FtpTransfer.h"

#include "FtpTestServer.h"

#include "platform/Defaults.h"
#include "platform/Log.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An FTP exchange blocks, so it never runs on the thread that owns the event loop.
FtpTransferResult ftpOnWorker(const std::function<FtpTransferResult()>& exchange)
{
    return QtConcurrent::run(exchange).result();
}

QByteArray ftpReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool ftpWriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class FtpTransferTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (m_server.port() == 0)
            GTEST_SKIP() << "no python3 with pyftpdlib to run the FTP server";
        ASSERT_TRUE(m_server.makeFolder(QStringLiteral("public html/maps")));
    }

    FtpEndpoint endpoint(const QString& directory = QStringLiteral("public html/maps")) const
    {
        FtpEndpoint result;
        result.server = QStringLiteral("127.0.0.1");
        result.port = QString::number(m_server.port());
        result.directory = directory;
        result.userName = FtpTestServer::userName;
        result.password = FtpTestServer::password;
        return result;
    }

    FtpTestServer m_server { QStringLiteral(TARVELIN_TEST_DATA) };
    QTemporaryDir m_local;
};

} // namespace

// Every file of an upload arrives whole under its own name, in a directory whose name needs
// escaping, whether one file or a split sitemap's index and chunks are sent.
TEST_F(FtpTransferTest, UploadsEveryFileIntoTheDirectory)
{
    const struct {
        const char* name;
        QStringList files;
    } cases[] = {
        { "one file", { "sitemap.xml" } },
        { "index and chunks", { "split.xml", "split-1.xml", "split-2.xml", "name with space;x.xml" } },
    };
    for (const auto& testCase : cases) {
        QStringList paths;
        for (const QString& name : testCase.files) {
            paths.append(m_local.filePath(name));
            ASSERT_TRUE(ftpWriteFile(paths.last(), "<urlset>" + name.toUtf8() + "</urlset>\n"));
        }
        const FtpTransferResult result
            = ftpOnWorker([&] { return FtpTransfer::upload(endpoint(QStringLiteral("/public html/maps/")), paths); });
        EXPECT_EQ(result.exitStatus, 0) << testCase.name << ": " << result.errorText.toStdString();
        for (const QString& name : testCase.files)
            EXPECT_EQ(ftpReadFile(m_server.homePath(QStringLiteral("public html/maps/") + name)),
                "<urlset>" + name.toUtf8() + "</urlset>\n")
                << testCase.name << ": " << name.toStdString();
    }
}

// Each failure reaches the caller as the exit status of the command-line tool it stands in for.
TEST_F(FtpTransferTest, ReportsFailuresWithTheToolsExitStatus)
{
    const QString file = m_local.filePath(QStringLiteral("sitemap.xml"));
    ASSERT_TRUE(ftpWriteFile(file, "<urlset/>"));
    enum Operation { Upload, Test, List };
    const struct {
        const char* name;
        Operation operation;
        std::function<void(FtpEndpoint&)> change;
        int exitStatus;
    } cases[] = {
        { "upload, wrong password", Upload, [](FtpEndpoint& e) { e.password = QStringLiteral("wrong"); }, 67 },
        { "test, wrong password", Test, [](FtpEndpoint& e) { e.password = QStringLiteral("wrong"); }, 67 },
        { "list, wrong password", List, [](FtpEndpoint& e) { e.password = QStringLiteral("wrong"); }, 67 },
        { "upload, TLS required of a plain server", Upload, [](FtpEndpoint& e) { e.tls = FtpTls::Required; }, 64 },
        { "test, TLS required of a plain server", Test, [](FtpEndpoint& e) { e.tls = FtpTls::Required; }, 64 },
        { "upload, missing directory", Upload, [](FtpEndpoint& e) { e.directory = QStringLiteral("nowhere"); }, 9 },
        { "test, missing directory", Test, [](FtpEndpoint& e) { e.directory = QStringLiteral("public html/nowhere"); },
            9 },
        { "list, missing directory", List, [](FtpEndpoint& e) { e.directory = QStringLiteral("nowhere"); }, 9 },
        { "test, nothing listening", Test, [](FtpEndpoint& e) { e.port = QStringLiteral("1"); }, 7 },
        { "upload, an http server", Upload, [](FtpEndpoint& e) { e.server = QStringLiteral("http://127.0.0.1"); }, 1 },
        { "list, an sftp server", List, [](FtpEndpoint& e) { e.server = QStringLiteral("sftp://127.0.0.1"); }, 1 },
        { "test, a port that is no number", Test, [](FtpEndpoint& e) { e.port = QStringLiteral("21x"); }, 3 },
        { "upload, a missing local file", Upload, [](FtpEndpoint&) {}, 26 },
    };
    for (const auto& testCase : cases) {
        FtpEndpoint target = endpoint();
        testCase.change(target);
        const QStringList files { testCase.exitStatus == 26 ? m_local.filePath(QStringLiteral("absent.xml")) : file };
        const FtpTransferResult result = ftpOnWorker([&] {
            switch (testCase.operation) {
            case Upload:
                return FtpTransfer::upload(target, files);
            case Test:
                return FtpTransfer::testSettings(target);
            case List:
                return FtpTransfer::listDirectory(target);
            }
            return FtpTransferResult {};
        });
        EXPECT_EQ(result.exitStatus, testCase.exitStatus) << testCase.name << ": " << result.errorText.toStdString();
        EXPECT_FALSE(result.errorText.isEmpty()) << testCase.name;
        EXPECT_TRUE(result.listing.isEmpty()) << testCase.name;
    }
    EXPECT_FALSE(QFile::exists(m_server.homePath(QStringLiteral("nowhere/sitemap.xml"))));
}

// The settings test passes for a user the server accepts and a directory that exists, the root
// included.
TEST_F(FtpTransferTest, SettingsTestPassesForAnExistingDirectory)
{
    for (const QString& directory : { QStringLiteral("public html/maps"), QString() }) {
        const FtpTransferResult result = ftpOnWorker([&] { return FtpTransfer::testSettings(endpoint(directory)); });
        EXPECT_EQ(result.exitStatus, 0) << directory.toStdString() << ": " << result.errorText.toStdString();
    }
}

// A listing is the long format, one entry per line ended by a single line feed: a directory's
// line begins with "d" and every line ends with the entry's name.
TEST_F(FtpTransferTest, ListsTheDirectoryInLongFormat)
{
    ASSERT_TRUE(ftpWriteFile(m_server.homePath(QStringLiteral("public html/index.html")), "<p>home</p>"));
    ASSERT_TRUE(ftpWriteFile(m_server.homePath(QStringLiteral("public html/about.php")), "about"));
    const FtpTransferResult result
        = ftpOnWorker([&] { return FtpTransfer::listDirectory(endpoint(QStringLiteral("public html"))); });
    ASSERT_EQ(result.exitStatus, 0) << result.errorText.toStdString();
    ASSERT_TRUE(result.listing.endsWith('\n')) << result.listing.toStdString();
    EXPECT_FALSE(result.listing.contains('\r'));
    QMap<QByteArray, QByteArray> typeByName;
    for (const QByteArray& line : result.listing.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        typeByName.insert(fields.last(), line.left(1));
        EXPECT_EQ(line.mid(1, 9).size(), 9) << line.toStdString();
    }
    const QMap<QByteArray, QByteArray> expected { { "about.php", "-" }, { "index.html", "-" }, { "maps", "d" } };
    EXPECT_EQ(typeByName, expected) << result.listing.toStdString();
}

// No log line of any exchange, successful or failed, shows the user name or the password, also
// when they were typed into the server text.
TEST_F(FtpTransferTest, KeepsCredentialsOutOfTheLog)
{
    QTemporaryDir logFolder;
    const QString logPath = logFolder.filePath(QStringLiteral("ftp.log"));
    Defaults defaults;
    defaults.registerDefaults({ { "verbosity", 3 } });
    Log::setDefaults(&defaults);
    Log::setFilePath(logPath);
    Log::setStandardErrorEnabled(false);

    const QString file = m_local.filePath(QStringLiteral("sitemap.xml"));
    ASSERT_TRUE(ftpWriteFile(file, "<urlset/>"));
    FtpEndpoint inServerText = endpoint();
    inServerText.server = QStringLiteral("ftp://%1:%2@127.0.0.1").arg(FtpTestServer::userName, FtpTestServer::password);
    inServerText.userName.clear();
    inServerText.password.clear();
    FtpEndpoint wrongPassword = endpoint();
    wrongPassword.password = QStringLiteral("Wr0ng-hidden-guess");
    FtpEndpoint plainHttp = inServerText;
    plainHttp.server.replace(QLatin1String("ftp://"), QLatin1String("http://"));

    const FtpTransferResult uploaded = ftpOnWorker([&] { return FtpTransfer::upload(inServerText, { file }); });
    EXPECT_EQ(uploaded.exitStatus, 0) << uploaded.errorText.toStdString();
    const FtpTransferResult refused = ftpOnWorker([&] { return FtpTransfer::testSettings(wrongPassword); });
    EXPECT_EQ(refused.exitStatus, 67);
    const FtpTransferResult unsupported = ftpOnWorker([&] { return FtpTransfer::upload(plainHttp, { file }); });
    EXPECT_EQ(unsupported.exitStatus, 1);
    ftpOnWorker([&] { return FtpTransfer::listDirectory(endpoint()); });

    Log::setDefaults(nullptr);
    Log::setFilePath({});
    Log::setStandardErrorEnabled(true);

    const QString log = QString::fromUtf8(ftpReadFile(logPath));
    EXPECT_GE(log.count(u'\n'), 4) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("[redacted]@"))) << log.toStdString();
    for (const QString& secret : { FtpTestServer::userName, FtpTestServer::password, wrongPassword.password }) {
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString() << " in\n" << log.toStdString();
        for (const FtpTransferResult* result : { &uploaded, &refused, &unsupported })
            EXPECT_FALSE(result->errorText.contains(secret)) << result->errorText.toStdString();
    }
}

// The directory URL: a host alone speaks ftp, the port field wins over the server text's, each
// folder name is escaped on its own (";" too, which libcurl would read as a transfer type), the
// server text's own escapes stay, and user information never stays in the URL.
TEST(FtpTransferUrl, BuildsTheDirectoryUrl)
{
    const struct {
        QString server, port, directory, expected, refusal;
    } cases[] = {
        { "ftp.example.com", "", "", "ftp://ftp.example.com/", "" },
        { "ftp.example.com", "2121", "/my docs/sub;x/", "ftp://ftp.example.com:2121/my%20docs/sub%3Bx/", "" },
        { "FTPS://host.example:990/base%20dir/", "", "a//b", "ftps://host.example:990/base%20dir/a/b/", "" },
        { "ftp://user:pw@host.example:21", "2100", "100%", "ftp://host.example:2100/100%25/", "" },
        { "[::1]:2121", "", "é", "ftp://[::1]:2121/%C3%A9/", "" },
        { "http://host.example", "", "", "", "Only ftp and ftps" },
        { "host.example", "70000", "", "", "The port" },
        { "", "", "", "", "No server name" },
        { "ftp://bad host", "", "", "", "The server name" },
    };
    for (const auto& testCase : cases) {
        FtpEndpoint endpoint;
        endpoint.server = testCase.server;
        endpoint.port = testCase.port;
        endpoint.directory = testCase.directory;
        QString refusal;
        EXPECT_EQ(FtpTransfer::directoryUrl(endpoint, &refusal), testCase.expected) << testCase.server.toStdString();
        EXPECT_EQ(refusal.left(testCase.refusal.size()), testCase.refusal) << testCase.server.toStdString();
        EXPECT_EQ(refusal.isEmpty(), testCase.refusal.isEmpty()) << testCase.server.toStdString();
    }
}

// What a log line may show of a server text: the user information of every URL is gone.
TEST(FtpTransferUrl, RedactsUserInformation)
{
    const struct {
        QString text, expected;
    } cases[] = {
        { "ftp://me:secret@host/dir/", "ftp://[redacted]@host/dir/" },
        { "from ftps://me@host:21/ to ftp://a:b@c/", "from ftps://[redacted]@host:21/ to ftp://[redacted]@c/" },
        { "ftp://host/a@b", "ftp://host/a@b" },
        { "host.example", "host.example" },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(FtpTransfer::redacted(testCase.text), testCase.expected) << testCase.text.toStdString();
}
