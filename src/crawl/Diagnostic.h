#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// What the diagnosis window shows about the first request of the current scan: its request,
/// the page source and title, the base URL and a time-stamped trace. The window itself only
/// displays this object.
///
/// Passwords never reach it: every text is scrubbed of the secrets it was told about and of the
/// values of authorisation headers and of URL user information.
class Diagnostic {
public:
    Diagnostic();

    /// Forgets the trace and empties every text.
    void clear();
    /// Appends "hh:mm:ss.SSS text" (12-hour clock) on a line of its own.
    void addToTrace(const QString& line);
    QString trace() const { return m_trace.value_or(QString()); }

    void setHTMLString(const QString& html) { m_html = html; }
    QString getHTMLString() const { return m_html; }
    /// The request as sent: method and header fields, never a body.
    void setRequest(const QString& request) { m_request = scrub(request); }
    QString getRequest() const { return m_request; }
    void setResponse(const QString& response) { m_response = scrub(response); }
    QString getResponse() const { return m_response; }
    void setBase(const QString& base) { m_base = base; }
    QString getBase() const { return m_base; }
    void setTitle(const QString& title) { m_title = title; }
    QString getTitle() const { return m_title; }

    /// Texts to remove wherever they would appear (the site's password).
    void setSecrets(const QStringList& secrets) { m_secrets = secrets; }
    /// The clock of the trace (tests).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    /// The texts the window shows for the site's switches, localised.
    static QString javaScriptSummary(bool on);
    static QString cookieSummary(bool on);
    static QString authenticationSummary(bool on);
    /// "Detailed diagnosis of request for: <url>" or, without a URL, "Detailed diagnosis of request".
    static QString windowTitle(const QString& startingUrl);

    QString scrub(QString text) const;

private:
    std::optional<QString> m_trace;
    QString m_html;
    QString m_request;
    QString m_response;
    QString m_base;
    QString m_title;
    QStringList m_secrets;
    std::function<QDateTime()> m_clock;
};
