/*
 * Turns a message's fields into the bytes sent over SMTP. Building checks sender, recipients,
 * subject and message id first and returns at the first one refused, so no partial message comes
 * out. The body's line ends are then normalised, and the result decides between 7bit and base64
 * before the header fields are written, since one of them names the encoding. The address, subject
 * and date helpers keep no state and can be called alone.
 */
#include "platform/MailMessage.h"

#include "platform/Idna.h"

#include <QLocale>
#include <QUuid>

namespace {

bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

Error refusedField(const QString& field, const QString& why)
{
    return makeError(ErrorKind::InvalidInput, QStringLiteral("The %1 of the e-mail %2").arg(field, why));
}

bool isPrintableAscii(const QString& text)
{
    for (const QChar character : text) {
        if (character.unicode() < 0x20 || character.unicode() > 0x7e)
            return false;
    }
    return true;
}

// RFC 5322 section 2.1.1: a line holds at most 998 characters; a subject longer than this is
// sent as encoded words, which fold onto lines of their own.
constexpr qsizetype longestPlainSubject = 900;
// RFC 2047 section 2: an encoded word is at most 75 characters. 39 bytes of UTF-8 give 52
// characters of base64; with "=?UTF-8?B?" and "?=" the word is 64 characters, so even the first
// line, after "Subject: ", stays within the 78 characters section 2.1.1 of RFC 5322 advises.
constexpr qsizetype bytesPerEncodedWord = 39;

// UTF-8 pieces of at most `limit` bytes, never splitting a character: RFC 2047 section 5 (3)
// wants each encoded word to hold whole characters.
QList<QByteArray> wholeCharacterPieces(const QByteArray& utf8, qsizetype limit)
{
    // Twenty two-byte characters make 40 bytes. With a limit of 39 the cut falls inside the last
    // one and backs off to 38, giving pieces of 38 and 2 bytes.
    QList<QByteArray> pieces;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = std::min(start + limit, utf8.size());
        // Back off continuation bytes (10xxxxxx) so the piece ends before a character's start.
        while (end < utf8.size() && end > start && (uchar(utf8.at(end)) & 0xc0) == 0x80)
            --end;
        // Reached only when the bytes after the start are all continuation bytes, which valid
        // UTF-8 does not have at this limit. Cutting at the limit anyway keeps the loop moving
        // forward.
        if (end == start)
            end = std::min(start + limit, utf8.size());
        pieces.append(utf8.mid(start, end - start));
        start = end;
    }
    return pieces;
}

QByteArray withCrLf(const QString& text)
{
    QString normal = text;
    // CR LF pairs must shrink first; otherwise the lone CR step would turn each pair into two line
    // ends. "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normal.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return normal.toUtf8();
}

// RFC 2045 section 2.7: 7bit data is US-ASCII without NUL in lines of at most 998 octets.
bool fitsSevenBit(const QByteArray& crlfText)
{
    qsizetype lineLength = 0;
    for (const char byte : crlfText) {
        const uchar value = uchar(byte);
        if (value == 0 || value > 0x7f)
            return false;
        if (value == '\n') {
            lineLength = 0;
            continue;
        }
        // The CR before a line feed is counted too, so a terminated line passes with 997
        // characters of text and one with 998 goes to base64.
        if (++lineLength > 998)
            return false;
    }
    return true;
}

QByteArray base64Lines(const QByteArray& bytes)
{
    // RFC 2045 section 6.8: encoded lines are at most 76 characters.
    const QByteArray encoded = bytes.toBase64();
    QByteArray lines;
    // 100 bytes encode to 136 characters, sent as lines of 76 and 60. Empty input gives no line at
    // all.
    for (qsizetype start = 0; start < encoded.size(); start += 76)
        lines += encoded.mid(start, 76) + "\r\n";
    return lines;
}

} // namespace

Result<QString> MailMessage::checkedAddress(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return makeError(ErrorKind::InvalidInput, QStringLiteral("The e-mail address is empty"));
    // Runs after trimming, so a line break at either end has already gone and only one inside the
    // address is refused here. The message leaves the address out, which keeps the error on one
    // line.
    if (holdsLineBreak(address))
        return makeError(ErrorKind::InvalidInput, QStringLiteral("The e-mail address holds a line break"));
    static const QString forbidden = QStringLiteral("<>()[],;:\"\\");
    for (const QChar character : address) {
        if (character.unicode() < 0x20 || character.unicode() == 0x7f || character.isSpace()
            || forbidden.contains(character))
            return makeError(ErrorKind::InvalidInput,
                QStringLiteral("The e-mail address “%1” holds a character addresses cannot hold").arg(address));
    }
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // Covers a missing "@" (-1), nothing before it (0) and nothing after it: in "user@" the index
    // 4 is the last of 5 characters.
    if (at <= 0 || at == address.size() - 1)
        return makeError(ErrorKind::InvalidInput, QStringLiteral("“%1” is not an e-mail address").arg(address));
    const QString local = address.left(at);
    if (!isPrintableAscii(local))
        return makeError(ErrorKind::Unsupported,
            QStringLiteral("The e-mail address “%1” needs an ASCII name before the @").arg(address));
    return local + QLatin1Char('@') + Idna::toAscii(address.mid(at + 1));
}

QByteArray MailMessage::encodedSubject(const QString& subject)
{
    // Plain text holding "=?" is encoded as well, because a mail reader could take it for an
    // encoded word and show something else.
    if (isPrintableAscii(subject) && !subject.contains(QLatin1String("=?")) && subject.size() <= longestPlainSubject)
        return subject.toLatin1();
    QByteArray words;
    for (const QByteArray& piece : wholeCharacterPieces(subject.toUtf8(), bytesPerEncodedWord)) {
        // The line break and space fold the header field. Readers drop white space between
        // neighbouring encoded words, so the pieces join without a gap.
        if (!words.isEmpty())
            words += "\r\n ";
        words += "=?UTF-8?B?" + piece.toBase64() + "?=";
    }
    return words;
}

QByteArray MailMessage::formatDate(const QDateTime& date)
{
    const int offsetMinutes = date.offsetFromUtc() / 60;
    // The sign is written separately, so hours and minutes come from the magnitude: -210 minutes
    // gives 3 and 30, written "-0330".
    const int magnitude = std::abs(offsetMinutes);
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                             .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

Result<QByteArray> MailMessage::toBytes() const
{
    const Result<QString> from = checkedAddress(sender);
    if (!from.ok())
        return refusedField(QStringLiteral("sender"), from.error().message);
    if (recipients.isEmpty())
        return refusedField(QStringLiteral("recipient"), QStringLiteral("is missing"));
    QStringList to;
    for (const QString& recipient : recipients) {
        const Result<QString> address = checkedAddress(recipient);
        if (!address.ok())
            return address.error();
        to.append(address.value());
    }
    if (holdsLineBreak(subject))
        return refusedField(QStringLiteral("subject"), QStringLiteral("holds a line break"));
    // The brackets are added when the field is written, so an id that brings its own is refused.
    if (holdsLineBreak(messageId) || messageId.contains(QLatin1Char('<')) || messageId.contains(QLatin1Char('>')))
        return refusedField(QStringLiteral("message id"), QStringLiteral("holds a line break or an angle bracket"));

    // Taken from the checked address, so a generated id carries the domain in its converted form.
    const QString domain = from.value().mid(from.value().lastIndexOf(QLatin1Char('@')) + 1);
    const QString id = messageId.isEmpty()
        ? QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') + domain
        : messageId;
    // The encoding test counts lines by their line feeds and must see the bytes that will be sent,
    // so line ends are normalised before it.
    const QByteArray bodyBytes = withCrLf(body);
    const bool sevenBit = fitsSevenBit(bodyBytes);

    QByteArray text;
    text += "Date: " + formatDate(date.isValid() ? date : QDateTime::currentDateTime()) + "\r\n";
    text += "From: " + from.value().toLatin1() + "\r\n";
    text += "To: " + to.join(QLatin1String(", ")).toLatin1() + "\r\n";
    text += "Subject: " + encodedSubject(subject) + "\r\n";
    text += "Message-ID: <" + id.toUtf8() + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += sevenBit ? "Content-Transfer-Encoding: 7bit\r\n" : "Content-Transfer-Encoding: base64\r\n";
    // The empty line ends the header fields; what follows is body.
    text += "\r\n";
    if (sevenBit) {
        text += bodyBytes;
        // With an empty body the text already ends with the blank line's CR LF, so nothing is
        // added.
        if (!text.endsWith("\r\n"))
            text += "\r\n";
    } else {
        text += base64Lines(bodyBytes);
    }
    return text;
}
