#pragma once

#include "platform/MailMessage.h"
#include "platform/Result.h"

#include <QString>

#include <functional>

class CredentialStore;
class Defaults;
class QObject;

/// How the connection to the mail server is protected.
enum class MailSecurity {
    /// Plain SMTP (a server on the local machine or network).
    None = 0,
    /// SMTP that must switch to TLS with STARTTLS before anything else is sent; the usual
    /// submission port 587.
    StartTls = 1,
    /// SMTPS: TLS from the first byte; the usual port 465.
    Tls = 2,
};

/// The mail server and the account mail is sent from, as the preferences give them.
struct MailServer {
    /// A host name or address, without scheme or port.
    QString host;
    /// 0: the usual port of `security` (25, 587 or 465).
    int port = 0;
    MailSecurity security = MailSecurity::StartTls;
    /// The sender's address; also the login when `userName` is empty.
    QString sender;
    QString userName;
    /// Empty: no login is attempted.
    QString password;
};

/// The one mail transport of the application (the end-of-scan e-mail, the URL monitor's alert):
/// SMTP or SMTPS through libcurl in process. The server, port, security and sender are user
/// defaults; the password lives in the credential store and reaches libcurl as an option only,
/// never a log line or an error text.
class Mailer {
public:
    // User defaults of the mail preferences.
    static inline const QString serverKey = QStringLiteral("mailServer");
    static inline const QString portKey = QStringLiteral("mailPort");
    /// Integer: a `MailSecurity` value.
    static inline const QString securityKey = QStringLiteral("mailSecurity");
    static inline const QString senderKey = QStringLiteral("mailSender");
    static inline const QString userNameKey = QStringLiteral("mailUserName");
    // Where the password is kept in the credential store.
    static inline const QString credentialOwner = QStringLiteral("mail");
    static inline const QString passwordKey = QStringLiteral("mailpassword");

    /// The server as the preferences and the credential store describe it now. A security
    /// value out of range reads as STARTTLS.
    static MailServer serverFromPreferences(const Defaults& defaults, CredentialStore& credentials);

    /// Whether a server and a sender are set, which sending needs.
    static bool isConfigured(const MailServer& server);

    /// The port `server` is reached on.
    static int portOf(const MailServer& server);

    /// Sends `message` to every recipient through `server`, from the server's sender (the
    /// message's own sender is replaced); blocks until the server has taken it
    /// or refused it (at most a minute). Run on a worker thread, never the GUI thread. Fails
    /// with InvalidInput before any connection when a field of the message cannot be sent, with
    /// Unsupported when the server does not offer the TLS asked for, with Network or Timeout
    /// when the exchange fails.
    static Result<void> send(const MailServer& server, const MailMessage& message);

    /// As `send`, on a thread of the global pool; `done` is called on the main thread with the
    /// outcome, unless `context` (never null) was destroyed meanwhile.
    static void sendInBackground(const MailServer& server, const MailMessage& message, QObject* context,
        std::function<void(const Result<void>&)> done);
};
