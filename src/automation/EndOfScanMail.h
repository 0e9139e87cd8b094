#pragma once

#include "platform/MailMessage.h"
#include "platform/Mailer.h"
#include "platform/Result.h"

#include <QString>

#include <functional>

class QObject;

/// The e-mail that ends a scan with end-of-scan actions: its subject, its body (the scan's short
/// summary and where the CSV files went) and its sending through the mail preferences.
class EndOfScanMail {
public:
    /// "Finished scanning" and the starting-URL field's text as it stands, one space between.
    static QString subject(const QString& urlFieldText);

    /// The short summary, then, when the bad-links file was written, an empty line and
    /// "Bad links file is saved to <path>", then, when the SEO file was written, an empty line
    /// and "SEO file is saved to <path>". An empty path means that file was not written.
    static QString body(const QString& shortSummary, const QString& badLinksPath, const QString& seoPath);

    /// The scan's plain-text summary: "%i page(s) scanned", the SEO engine's own summary lines as
    /// they stand, then "%i links checked, %i bad", each line ended by a line feed.
    static QString shortSummary(int pageCount, const QString& seoShortSummary, int linkCount, int badCount);

    /// The message to `recipientText` (trimmed of white space and line breaks at both ends).
    static MailMessage message(const QString& recipientText, const QString& subject, const QString& body);

    /// Sends the message through the server of the preferences, off the calling thread; `done`
    /// gets the outcome on the main thread while `context` lives. A failure is also logged.
    static void send(const MailServer& server, const QString& recipientText, const QString& subject,
        const QString& body, QObject* context, std::function<void(const Result<void>&)> done);
};
