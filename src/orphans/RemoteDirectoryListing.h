#pragma once

#include "orphans/RemoteListingParser.h"
#include "platform/FtpTransfer.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <functional>

/// Lists one directory of a site's server for the orphan check. It blocks, so it runs on a
/// worker thread; its owner reads the outcome once `run` has returned.
class RemoteDirectoryListing {
public:
    /// The exchange that fetches a listing; `FtpTransfer::listDirectory` unless a test gives
    /// its own.
    using Exchange = std::function<FtpTransferResult(const FtpEndpoint&, const std::atomic<bool>*)>;

    /// A listing that times out is run once more; a second time-out is a failure.
    static constexpr int maximumRetries = 1;

    /// `endpoint.directory` is the folder to list; `relativePath` is that folder below the root
    /// of the check ("" for the root), used in log lines and by the owner.
    RemoteDirectoryListing(FtpEndpoint endpoint, QString relativePath, QSet<QString> extensions);

    /// Lists the folder, retrying once after a time-out. Stops early, as a failure, once
    /// `abandon` is set.
    void run(const Exchange& exchange, const std::atomic<bool>* abandon = nullptr);

    bool succeeded() const { return m_exitStatus == 0; }
    /// In the numbering of `FtpTransferResult::exitStatus`.
    int exitStatus() const { return m_exitStatus; }
    /// The failure as the log shows it; empty on success.
    QString failureText() const { return m_failureText; }
    int numberOfRetries() const { return m_numberOfRetries; }
    const QString& relativePath() const { return m_relativePath; }
    const FtpEndpoint& endpoint() const { return m_endpoint; }
    /// Empty unless the listing succeeded.
    const RemoteListingEntries& entries() const { return m_entries; }

    /// The text a failed listing's exit status stands for; "" for a status without one.
    static QString textForExitStatus(int exitStatus);

    /// The server text as the listing uses it: an "http://" in front is taken for "ftp://".
    static QString normalisedServer(const QString& server);

private:
    FtpEndpoint m_endpoint;
    QString m_relativePath;
    QSet<QString> m_extensions;
    RemoteListingEntries m_entries;
    QString m_failureText;
    int m_exitStatus = -1;
    int m_numberOfRetries = 0;
};
