/*
 * Builds the texts of the mail sent after a scan and passes it to the mailer. The text methods are
 * independent and keep no state: the result of shortSummary is meant to go into body, and subject
 * and body into send, which wraps them with message.
 */
#include "automation/EndOfScanMail.h"

#include "platform/Localiser.h"
#include "platform/Log.h"

QString EndOfScanMail::subject(const QString& urlFieldText)
{
    // Both texts go in through one arg call, so a percent sequence in the address is not taken for
    // a placeholder.
    return QStringLiteral("%1 %2").arg(localised(QStringLiteral("Finished scanning")), urlFieldText);
}

QString EndOfScanMail::body(const QString& shortSummary, const QString& badLinksPath, const QString& seoPath)
{
    QString text = shortSummary;
    if (!badLinksPath.isEmpty())
        text += QStringLiteral("\n\n%1 %2").arg(localised(QStringLiteral("Bad links file is saved to")), badLinksPath);
    if (!seoPath.isEmpty())
        text += QStringLiteral("\n\n%1 %2").arg(localised(QStringLiteral("SEO file is saved to")), seoPath);
    return text;
}

QString EndOfScanMail::shortSummary(int pageCount, const QString& seoShortSummary, int linkCount, int badCount)
{
    // Nothing is put between the parts, so the SEO text must bring its own line ends. With an
    // empty one, 3 pages, 40 links and 2 bad give "3 page(s) scanned" and "40 links checked, 2
    // bad".
    return QStringLiteral("%1 page(s) scanned\n").arg(pageCount) + seoShortSummary
        + QStringLiteral("%1 %2, %3 %4\n")
              .arg(linkCount)
              .arg(localised(QStringLiteral("links checked")))
              .arg(badCount)
              .arg(localised(QStringLiteral("bad")));
}

MailMessage EndOfScanMail::message(const QString& recipientText, const QString& subject, const QString& body)
{
    MailMessage message;
    message.recipients = QStringList { recipientText.trimmed() };
    message.subject = subject;
    message.body = body;
    return message;
}

void EndOfScanMail::send(const MailServer& server, const QString& recipientText, const QString& subject,
    const QString& body, QObject* context, std::function<void(const Result<void>&)> done)
{
    Mailer::sendInBackground(
        server, message(recipientText, subject, body), context, [done = std::move(done)](const Result<void>& result) {
            if (!result.ok())
                Log::line(1, QStringLiteral("error running mail script - %1").arg(result.error().message));
            // The callback is optional; a failure has been logged by then either way.
            if (done)
                done(result);
        });
}
