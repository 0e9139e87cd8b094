/*
 * Collects the texts of a diagnosis and a time-stamped trace, masking passwords as trace lines,
 * requests and responses are stored rather than when they are read. The secrets must therefore be
 * set before the texts that may contain them. Clearing empties the texts but keeps the secrets and
 * the clock.
 */
#include "crawl/Diagnostic.h"

#include "platform/Localiser.h"

#include <QLocale>
#include <QRegularExpression>

Diagnostic::Diagnostic()
    : m_clock([] { return QDateTime::currentDateTime(); })
{
}

void Diagnostic::clear()
{
    m_trace.reset();
    m_html.clear();
    m_request.clear();
    m_response.clear();
    m_base.clear();
    m_title.clear();
}

void Diagnostic::addToTrace(const QString& line)
{
    // "hh" of a 12-hour clock: QTime's "hh" is 24-hour unless an AM/PM marker is present.
    const QTime now = m_clock().time();
    // Hours 0 and 12 both give 12, and 15:04:05.007 is stamped "03:04:05.007".
    int hour = now.hour() % 12;
    if (hour == 0)
        hour = 12;
    const QString stamp = QStringLiteral("%1:%2:%3.%4")
                              .arg(hour, 2, 10, QLatin1Char('0'))
                              .arg(now.minute(), 2, 10, QLatin1Char('0'))
                              .arg(now.second(), 2, 10, QLatin1Char('0'))
                              .arg(now.msec(), 3, 10, QLatin1Char('0'));
    const QString text = scrub(line);
    // The newline goes before each later line, so the trace neither starts nor ends with an empty
    // one.
    if (m_trace)
        *m_trace += u'\n' + stamp + u' ' + text;
    else
        m_trace = stamp + u' ' + text;
}

QString Diagnostic::scrub(QString text) const
{
    for (const QString& secret : m_secrets) {
        // An empty text would match at every position and scatter asterisks through the line.
        if (!secret.isEmpty())
            text.replace(secret, QLatin1String("***"));
    }
    // Multiline matching lets each header line be masked by itself: the field name stays, and the
    // whole value becomes "***".
    static const QRegularExpression authorization(QStringLiteral("^((?:Proxy-)?Authorization\\s*:\\s*)(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    text.replace(authorization, QStringLiteral("\\1***"));
    static const QRegularExpression userInfo(QStringLiteral("(\\b[a-zA-Z][a-zA-Z0-9+.-]*://[^/@\\s:]*):[^/@\\s]*@"));
    text.replace(userInfo, QStringLiteral("\\1:***@"));
    return text;
}

QString Diagnostic::javaScriptSummary(bool on)
{
    return localised(on ? QStringLiteral("Javascript is switched ON")
                        : QStringLiteral("Javascript is switched OFF. Switch on only if it's really necessary in order "
                                         "for Tarvelin to see your links."));
}

QString Diagnostic::cookieSummary(bool on)
{
    return localised(
        on ? QStringLiteral("Cookie handling is switched ON") : QStringLiteral("Cookie handling is switched OFF"));
}

QString Diagnostic::authenticationSummary(bool on)
{
    return localised(on ? QStringLiteral("Attempt authentication by sending username and password is switched ON")
                        : QStringLiteral("Attempt authentication by sending username and password is switched OFF"));
}

QString Diagnostic::windowTitle(const QString& startingUrl)
{
    if (startingUrl.isEmpty())
        return localised(QStringLiteral("Detailed diagnosis of request"));
    return QStringLiteral("%1: %2").arg(localised(QStringLiteral("Detailed diagnosis of request for")), startingUrl);
}
