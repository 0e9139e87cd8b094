#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

/// One plain-text e-mail as it travels over SMTP: RFC 5322 header fields over a UTF-8 body.
///
/// Every header field is refused when its text holds a carriage return or a line feed, so a
/// recipient or subject typed by a person (or read from a settings file) can never add header
/// fields of its own ("Bcc: ...").
class MailMessage {
public:
    /// The sender's address ("name@example.org", no display name).
    QString sender;
    QStringList recipients;
    QString subject;
    /// Any text; its line ends are sent as CR LF.
    QString body;
    /// Invalid: the moment the text is built.
    QDateTime date;
    /// Without angle brackets; empty: a new one on the sender's domain.
    QString messageId;

    /// The whole message, header fields and body, lines ended by CR LF; an error (InvalidInput)
    /// that names the field when a field cannot be sent.
    Result<QByteArray> toBytes() const;

    /// An address as SMTP takes it: white space and line breaks trimmed from both ends, the domain
    /// in its ASCII ("xn--") form. Refused: a line break or other control character inside, no
    /// "@", an empty part, white space or any of `<>()[],;:"\` in it, a non-ASCII local part.
    static Result<QString> checkedAddress(const QString& text);

    /// The Subject field's value: as written when it is printable ASCII, else RFC 2047 "B"
    /// encoded words of UTF-8, each at most 75 characters, folded onto continuation lines.
    /// The caller has refused line breaks already.
    static QByteArray encodedSubject(const QString& subject);

    /// RFC 5322 section 3.3 date-time in English whatever the locale:
    /// "Wed, 15 Jan 2025 07:30:00 +0100".
    static QByteArray formatDate(const QDateTime& date);
};
