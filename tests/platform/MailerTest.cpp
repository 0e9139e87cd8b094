#include "platform/Mailer.h"
#include "platform/CredentialStore.h"
#include "platform/Defaults.h"

#include "../support/TestSupport.h"
#include "SmtpTestSink.h"

#include <QObject>

#include <gtest/gtest.h>

#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port nobody listens on: one the system just handed out and took back.
int closedPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

const QString mailPassword = QStringLiteral("Sm7p-secret-word");

MailServer sinkServer(int port)
{
    MailServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = port;
    server.security = MailSecurity::None;
    server.sender = QStringLiteral("scanner@example.org");
    return server;
}

MailMessage messageTo(const QString& recipient)
{
    MailMessage message;
    message.recipients = QStringList { recipient };
    message.subject = QStringLiteral("Finished scanning https://bücher.example/ – done");
    message.body = QStringLiteral("3 page(s) scanned\n.a line that starts with a dot\nÆble ünd €\n");
    return message;
}

// Sending blocks, so the tests send from a thread of their own as the application does.
Result<void> sendFromWorker(const MailServer& server, const MailMessage& message)
{
    return std::async(std::launch::async, [&] { return Mailer::send(server, message); }).get();
}

class MailerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (m_sink.port() == 0)
            GTEST_SKIP() << "no python3 with aiosmtpd to run the SMTP sink";
    }
    SmtpTestSink m_sink { QStringLiteral(TARVELIN_TEST_DATA) };
};

class MailerLoginTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (m_sink.port() == 0)
            GTEST_SKIP() << "no python3 with aiosmtpd to run the SMTP sink";
    }
    SmtpTestSink m_sink { QStringLiteral(TARVELIN_TEST_DATA), mailPassword };
};

} // namespace

// A message with a non-ASCII subject and body reaches the server whole: envelope, decoded
// subject and body (a line that starts with a dot included), UTF-8 as the charset.
TEST_F(MailerTest, MessageReachesTheServer)
{
    const Result<void> sent
        = sendFromWorker(sinkServer(m_sink.port()), messageTo(QStringLiteral(" owner@example.com\n")));
    ASSERT_TRUE(sent.ok()) << sent.error().message.toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_sink.messageCount() == 1; }));
    const QJsonObject received = m_sink.message(1);
    EXPECT_EQ(received.value("from").toString(), "scanner@example.org");
    EXPECT_EQ(received.value("to").toArray().first().toString(), "owner@example.com");
    EXPECT_EQ(received.value("subject").toString(), QStringLiteral("Finished scanning https://bücher.example/ – done"));
    EXPECT_EQ(received.value("charset").toString(), "utf-8");
    EXPECT_EQ(received.value("body").toString(),
        QStringLiteral("3 page(s) scanned\r\n.a line that starts with a dot\r\nÆble ünd €\r\n"));
    EXPECT_FALSE(received.value("date").toString().isEmpty());
    EXPECT_TRUE(received.value("messageId").toString().endsWith("@example.org>"));
}

// A recipient holding a line break is refused before any connection: nothing reaches the server.
TEST_F(MailerTest, LineBreakInAnAddressIsRefusedBeforeSending)
{
    for (const QString& recipient :
        { QStringLiteral("owner@example.com\r\nBcc: victim@example.net"), QStringLiteral("owner@exa\nmple.com") }) {
        const Result<void> sent = sendFromWorker(sinkServer(m_sink.port()), messageTo(recipient));
        ASSERT_FALSE(sent.ok());
        EXPECT_EQ(sent.error().kind, ErrorKind::InvalidInput);
    }
    MailServer badSender = sinkServer(m_sink.port());
    badSender.sender = QStringLiteral("scanner@example.org\r\nBcc: victim@example.net");
    EXPECT_EQ(sendFromWorker(badSender, messageTo(QStringLiteral("owner@example.com"))).error().kind,
        ErrorKind::InvalidInput);
    // A message that does go through shows the refused ones never reached the server.
    ASSERT_TRUE(sendFromWorker(sinkServer(m_sink.port()), messageTo(QStringLiteral("owner@example.com"))).ok());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_sink.messageCount() == 1; }));
    EXPECT_EQ(m_sink.message(1).value("to").toArray().first().toString(), "owner@example.com");
}

// STARTTLS asked of a server that does not offer it fails rather than sending in the clear.
TEST_F(MailerTest, RequiredTlsIsNotSkipped)
{
    MailServer server = sinkServer(m_sink.port());
    server.security = MailSecurity::StartTls;
    const Result<void> sent = sendFromWorker(server, messageTo(QStringLiteral("owner@example.com")));
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error().kind, ErrorKind::Unsupported) << sent.error().message.toStdString();
    EXPECT_EQ(m_sink.messageCount(), 0);
}

// The server, port, security and sender come from the preferences and the password from the
// credential store; the login is the sender unless a user name is set. A refused password never
// shows in the error.
TEST_F(MailerLoginTest, LoginWithThePasswordOfTheCredentialStore)
{
    Defaults defaults;
    defaults.set(Mailer::serverKey, QStringLiteral(" 127.0.0.1 "));
    defaults.set(Mailer::portKey, QString::number(m_sink.port()));
    defaults.set(Mailer::securityKey, 0);
    defaults.set(Mailer::senderKey, QStringLiteral("scanner@example.org"));
    CredentialStore credentials(std::make_unique<CredentialStore::MemoryBackend>());
    ASSERT_TRUE(credentials.setPassword(Mailer::credentialOwner, Mailer::passwordKey, mailPassword).ok());

    const MailServer server = Mailer::serverFromPreferences(defaults, credentials);
    EXPECT_EQ(server.host, "127.0.0.1");
    EXPECT_EQ(server.password, mailPassword);
    const Result<void> sent = sendFromWorker(server, messageTo(QStringLiteral("owner@example.com")));
    ASSERT_TRUE(sent.ok()) << sent.error().message.toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_sink.messageCount() == 1; }));
    EXPECT_EQ(m_sink.message(1).value("login").toString(), "scanner@example.org");

    defaults.set(Mailer::userNameKey, QStringLiteral("mailbox-7"));
    ASSERT_TRUE(sendFromWorker(
        Mailer::serverFromPreferences(defaults, credentials), messageTo(QStringLiteral("owner@example.com")))
                    .ok());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_sink.messageCount() == 2; }));
    EXPECT_EQ(m_sink.message(2).value("login").toString(), "mailbox-7");

    MailServer wrong = server;
    wrong.password = QStringLiteral("Not-the-word-42");
    const Result<void> refused = sendFromWorker(wrong, messageTo(QStringLiteral("owner@example.com")));
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().message.contains(wrong.password)) << refused.error().message.toStdString();
    EXPECT_EQ(m_sink.messageCount(), 2);
}

// Sending in the background reports on the main thread, and not at all once the context is gone.
TEST_F(MailerTest, BackgroundSendingReportsToALivingContext)
{
    QObject context;
    std::optional<Result<void>> outcome;
    Mailer::sendInBackground(sinkServer(m_sink.port()), messageTo(QStringLiteral("owner@example.com")), &context,
        [&](const Result<void>& result) { outcome = result; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->ok());

    bool called = false;
    {
        QObject gone;
        Mailer::sendInBackground(sinkServer(m_sink.port()), messageTo(QStringLiteral("owner@example.com")), &gone,
            [&](const Result<void>&) { called = true; });
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_sink.messageCount() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

// Missing settings and an unreachable server are errors of their own kinds, not successes.
TEST(Mailer, UnusableServersAreReported)
{
    const int port = closedPort();
    const struct {
        const char* what;
        MailServer server;
        ErrorKind kind;
    } cases[] = {
        { "no server", MailServer { {}, 25, MailSecurity::None, QStringLiteral("a@example.org"), {}, {} },
            ErrorKind::InvalidInput },
        { "no sender", MailServer { QStringLiteral("127.0.0.1"), 25, MailSecurity::None, {}, {}, {} },
            ErrorKind::InvalidInput },
        { "host with a user part",
            MailServer {
                QStringLiteral("user@127.0.0.1"), 25, MailSecurity::None, QStringLiteral("a@example.org"), {}, {} },
            ErrorKind::InvalidInput },
        { "nobody listening",
            MailServer {
                QStringLiteral("127.0.0.1"), port, MailSecurity::None, QStringLiteral("a@example.org"), {}, {} },
            ErrorKind::Network },
    };
    for (const auto& [what, server, kind] : cases) {
        const Result<void> sent = sendFromWorker(server, messageTo(QStringLiteral("owner@example.com")));
        ASSERT_FALSE(sent.ok()) << what;
        EXPECT_EQ(sent.error().kind, kind) << what << ": " << sent.error().message.toStdString();
    }
    EXPECT_EQ(Mailer::portOf(MailServer { QStringLiteral("h"), 0, MailSecurity::Tls, {}, {}, {} }), 465);
    EXPECT_EQ(Mailer::portOf(MailServer { QStringLiteral("h"), 0, MailSecurity::StartTls, {}, {}, {} }), 587);
}
