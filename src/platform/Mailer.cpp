/*
 * Sends mail through libcurl, blocking the calling thread, with a background variant that runs the
 * same send on a pool thread and posts the outcome to the main thread. The server description is
 * read from the preferences and the credential store beforehand and passed by value into
 * background work. Sending validates the server and builds the whole message before a transfer
 * handle exists, so bad input fails without a connection. Each transfer has its own handle and
 * upload position; only libcurl's global set-up is shared.
 */
#include "platform/Mailer.h"

#include "platform/CredentialStore.h"
#include "platform/CurlTransferOptions.h"
#include "platform/Defaults.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

constexpr long mailConnectSeconds = 15;
// Limits the whole transfer including connecting, so a slow connect uses up part of these 60
// seconds.
constexpr long mailExchangeSeconds = 60;

void initialiseCurlForMail()
{
    // Sends can run on several pool threads at once. The first one initialises libcurl and the
    // others wait until it has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct MailEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using MailEasyHandle = std::unique_ptr<CURL, MailEasyDeleter>;

struct MailRecipientListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using MailRecipientList = std::unique_ptr<curl_slist, MailRecipientListDeleter>;

// What libcurl reads the message from.
struct MailUpload {
    QByteArray bytes;
    // Stays between 0 and the size of the bytes, so the remainder computed from it is never
    // negative.
    qsizetype sent = 0;
};

size_t readMailMessage(char* buffer, size_t size, size_t count, void* userData)
{
    MailUpload& upload = *static_cast<MailUpload*>(userData);
    // With a 16384-byte buffer, 40000 bytes go out as 16384, 16384 and 7232. The next call returns
    // 0, which tells libcurl the upload is complete.
    const qsizetype length = std::min<qsizetype>(qsizetype(size * count), upload.bytes.size() - upload.sent);
    std::memcpy(buffer, upload.bytes.constData() + upload.sent, size_t(length));
    upload.sent += length;
    return size_t(length);
}

QString withoutMailPassword(QString text, const QString& password)
{
    // Replacing an empty text would insert the marker between all characters, so an empty password
    // leaves the text alone.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("[redacted]"));
    return text;
}

// The one place libcurl's codes become the errors mail callers see.
Result<void> mailResultFromCurlCode(CURLcode code, const char* errorBuffer, const QString& password)
{
    if (code == CURLE_OK)
        return {};
    // The buffer holds libcurl's specific message when it wrote one; when it is empty, the general
    // text for the code is used. The password is replaced in either before the text enters an
    // error.
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    const QString said
        = withoutMailPassword(detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail, password);
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return makeError(ErrorKind::Timeout, QStringLiteral("The mail server did not answer in time (%1)").arg(said));
    case CURLE_USE_SSL_FAILED:
        return makeError(ErrorKind::Unsupported, QStringLiteral("The mail server does not offer TLS (%1)").arg(said));
    case CURLE_LOGIN_DENIED:
        return makeError(ErrorKind::Network, QStringLiteral("The mail server refused the login (%1)").arg(said));
    case CURLE_COULDNT_RESOLVE_HOST:
        return makeError(ErrorKind::Network, QStringLiteral("The mail server was not found (%1)").arg(said));
    case CURLE_COULDNT_CONNECT:
        return makeError(ErrorKind::Network, QStringLiteral("The mail server cannot be reached (%1)").arg(said));
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return makeError(ErrorKind::Network, QStringLiteral("The connection to the mail server failed (%1)").arg(said));
    default:
        return makeError(ErrorKind::Network, QStringLiteral("The mail server refused the message (%1)").arg(said));
    }
}

// RFC 5321 section 4.1.2: a host may not hold white space, a slash or an "@" (a URL's user part);
// an IPv6 address stands in brackets.
bool isPlainMailHost(const QString& host)
{
    // A colon is accepted only inside brackets, so "mail.example.org:25" is refused: the port is a
    // field of its own and is added when the URL is built.
    static const QRegularExpression pattern(QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[^\\s/?#@\\[\\]:]+)$"));
    return pattern.match(host).hasMatch();
}

} // namespace

MailServer Mailer::serverFromPreferences(const Defaults& defaults, CredentialStore& credentials)
{
    MailServer server;
    server.host = defaults.string(serverKey).trimmed();
    server.port = int(defaults.integer(portKey));
    // An unset key gives STARTTLS instead of being read as a number, since 0 would mean no
    // encryption. Values other than 0 and 2, such as 7, also end up as STARTTLS.
    const qint64 security = defaults.hasValueForKey(securityKey) ? defaults.integer(securityKey) : 1;
    server.security = security == 0 ? MailSecurity::None : security == 2 ? MailSecurity::Tls : MailSecurity::StartTls;
    server.sender = defaults.string(senderKey).trimmed();
    server.userName = defaults.string(userNameKey).trimmed();
    // Taken as stored, unlike the trimmed fields above, since a space can be part of a password.
    server.password = credentials.password(credentialOwner, passwordKey);
    return server;
}

bool Mailer::isConfigured(const MailServer& server) { return !server.host.isEmpty() && !server.sender.isEmpty(); }

int Mailer::portOf(const MailServer& server)
{
    // Zero and negative numbers both select the usual port, so the result is at least 1 and the
    // caller checks only the upper bound.
    if (server.port > 0)
        return server.port;
    switch (server.security) {
    case MailSecurity::None:
        return 25;
    case MailSecurity::StartTls:
        return 587;
    case MailSecurity::Tls:
        return 465;
    }
    return 587;
}

Result<void> Mailer::send(const MailServer& server, const MailMessage& message)
{
    // Checked only in builds with assertions, and passes when there is no application object.
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread(),
        "Mailer", "sending mail blocks; run it on a worker thread");
    if (!isConfigured(server))
        return makeError(
            ErrorKind::InvalidInput, QStringLiteral("No mail server and sender are set in the preferences"));
    if (!isPlainMailHost(server.host))
        return makeError(
            ErrorKind::InvalidInput, QStringLiteral("The mail server “%1” is not a host name").arg(server.host));
    const int port = portOf(server);
    if (port > 65535)
        return makeError(ErrorKind::InvalidInput, QStringLiteral("The mail port %1 is not valid").arg(port));

    MailMessage outgoing = message;
    // The From field then names the same address as the envelope sender given to libcurl below.
    outgoing.sender = server.sender;
    const Result<QByteArray> bytes = outgoing.toBytes();
    if (!bytes.ok()) {
        Log::line(1, QStringLiteral("error building mail - %1").arg(bytes.error().message));
        return bytes.error();
    }
    // toBytes() has checked every address, so these succeed.
    const QByteArray from = '<' + MailMessage::checkedAddress(server.sender).value().toUtf8() + '>';
    MailRecipientList recipients;
    for (const QString& recipient : message.recipients) {
        const QByteArray to = '<' + MailMessage::checkedAddress(recipient).value().toUtf8() + '>';
        // Appending returns the head of the list. Ownership is released first, so that reset does
        // not free nodes that are still part of the returned list.
        recipients.reset(curl_slist_append(recipients.release(), to.constData()));
    }

    initialiseCurlForMail();
    MailEasyHandle easy(curl_easy_init());
    if (!easy)
        return makeError(ErrorKind::Internal, QStringLiteral("Could not start a network transfer"));
    const QByteArray url
        = QStringLiteral("%1://%2:%3/")
              .arg(server.security == MailSecurity::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp"), server.host)
              .arg(port)
              .toUtf8();
    const QByteArray userName = (server.userName.isEmpty() ? server.sender : server.userName).toUtf8();
    const QByteArray password = server.password.toUtf8();
    // Starts zeroed, so it reads as an empty string when libcurl reports a code without a message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // libcurl keeps pointers to this, the error buffer and the recipient list instead of copying
    // them, so they must outlast the transfer.
    MailUpload upload { bytes.value(), 0 };

    curl_easy_setopt(easy.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Without this libcurl may use signals for its timeouts, which does not work with several
    // threads.
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_NOPROXY, CurlTransferOptions::noProxyList().constData());
    curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT, mailConnectSeconds);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, mailExchangeSeconds);
    // Makes the transfer fail when the server does not offer STARTTLS, rather than go on
    // unencrypted. The code mapping reports that as Unsupported.
    if (server.security == MailSecurity::StartTls)
        curl_easy_setopt(easy.get(), CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // A user name without a password sets no login at all.
    if (!password.isEmpty()) {
        curl_easy_setopt(easy.get(), CURLOPT_USERNAME, userName.constData());
        curl_easy_setopt(easy.get(), CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(easy.get(), CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(easy.get(), CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(easy.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_READFUNCTION, readMailMessage);
    curl_easy_setopt(easy.get(), CURLOPT_READDATA, &upload);
    // Gives the size up front, so a server that supports it can be told before the message is
    // sent.
    curl_easy_setopt(easy.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.bytes.size()));

    // The buffer is passed as a pointer and read inside the mapping, after the transfer has filled
    // it.
    const Result<void> result = mailResultFromCurlCode(curl_easy_perform(easy.get()), errorBuffer, server.password);
    if (!result.ok())
        Log::line(1, QStringLiteral("error sending mail - %1").arg(result.error().message));
    else
        Log::line(2, QStringLiteral("mail handed to the mail server"));
    return result;
}

void Mailer::sendInBackground(const MailServer& server, const MailMessage& message, QObject* context,
    std::function<void(const Result<void>&)> done)
{
    QPointer<QObject> guard(context);
    // Server and message are captured as copies, so the caller's objects may go away while the
    // send waits or runs.
    QThreadPool::globalInstance()->start([server, message, guard, done = std::move(done)] {
        const Result<void> result = send(server, message);
        // The application object outlives every context, so the call is posted to it and the
        // context is looked at only on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, result] {
                // An empty callback is skipped, since calling one would throw.
                if (guard && done)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}
