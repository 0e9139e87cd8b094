#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

/// Whether an FTP exchange may run unencrypted.
enum class FtpTls {
    /// Plain FTP, unless the server text says "ftps://".
    Off,
    /// The exchange fails unless the server takes TLS for the login and the data.
    Required,
};

/// Where an FTP exchange goes and as whom: the fields of a site's FTP settings, as typed.
struct FtpEndpoint {
    /// A host name, or an "ftp://" or "ftps://" URL that may carry a port and a base path. Any
    /// other scheme is refused.
    QString server;
    /// Replaces the server text's own port when not empty.
    QString port;
    /// A folder below the server's path, "/" between folders; not escaped (a space is a space).
    /// Slashes at either end do not count.
    QString directory;
    QString userName;
    QString password;
    FtpTls tls = FtpTls::Off;
};

/// How an FTP exchange ended. `exitStatus` follows the numbering of the curl command-line tool
/// (libcurl's own codes), which callers show to the user and branch on: 0 success, 6 host not
/// found, 7 no connection, 9 directory refused, 28 time-out, 64 TLS refused, 67 login refused,
/// 78 no such file or directory.
struct FtpTransferResult {
    int exitStatus = 0;
    /// A readable reason when `exitStatus` is not 0; it never holds a credential.
    QString errorText;
    /// The directory listing, as the server sent it (listDirectory only).
    QByteArray listing;

    bool ok() const { return exitStatus == 0; }
};

/// The FTP and FTPS exchanges of the application, on libcurl in process: the sitemap upload,
/// the test of a site's FTP settings and a directory listing. Only ftp and ftps are spoken.
/// The user name and password go to libcurl as options, never into a URL, a file or a log line;
/// every log line shows URLs without their user information.
///
/// Each operation blocks until the exchange ends: callers run it on a worker thread, never on
/// the GUI thread. Calls on different threads are independent.
class FtpTransfer {
public:
    /// Uploads `localFiles`, each under its own file name, into the endpoint's directory, in
    /// order, stopping at the first failure. The whole upload ends within 30 seconds. Success
    /// only when every file arrived.
    static FtpTransferResult upload(const FtpEndpoint& endpoint, const QStringList& localFiles);

    /// Succeeds when the server accepts the user and the directory exists (connection time-out
    /// 5 seconds). Nothing is transferred.
    static FtpTransferResult testSettings(const FtpEndpoint& endpoint);

    /// The endpoint's directory in the long listing format, one entry per line ended by a line
    /// feed (connection time-out 10 seconds). When `abandon` becomes true the exchange ends
    /// within about a second with exit status 42 (aborted): how an owner that goes away stops
    /// its listings without waiting for a slow server.
    static FtpTransferResult listDirectory(const FtpEndpoint& endpoint, const std::atomic<bool>* abandon = nullptr);

    /// The URL of the endpoint's directory, ending in "/", each folder name percent-encoded on
    /// its own, without user information; empty with `refusal` set when the server text is no
    /// ftp or ftps server.
    static QString directoryUrl(const FtpEndpoint& endpoint, QString* refusal = nullptr);

    /// `text` with the user information of every URL in it ("user:password@") replaced by
    /// "[redacted]@": what a log line may show of a server text.
    static QString redacted(const QString& text);
};
