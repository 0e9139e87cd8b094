#include "model/UrlStrings.h"

#include "platform/Idna.h"

namespace UrlStrings {

namespace {

    constexpr Percent::CharacterSet encodedPathSet
        = Percent::CharacterSet("!$&'()*+,-./0123456789:=@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~")
              .with("%?");

    bool compatibilityOn(Compatibility compatibility) { return compatibility == Compatibility::On; }

    Idna::CompatibilityMapping idnaMapping(Compatibility compatibility)
    {
        return compatibilityOn(compatibility) ? Idna::CompatibilityMapping::On : Idna::CompatibilityMapping::Off;
    }

    bool isLineBreak(QChar c)
    {
        return c == u'\n' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029)
            || c == QChar(0x0B) || c == QChar(0x0C);
    }

    // Scans a text the way URLs typed or copied by people are read: white space before each part
    // is skipped, white space inside a part is kept.
    class Scanner {
    public:
        explicit Scanner(QStringView text)
            : m_text(text)
        {
        }

        bool atEnd() { return skipSpace() >= m_text.size(); }
        QChar peek() { return skipSpace() < m_text.size() ? m_text[m_pos] : QChar(); }
        void advance() { ++m_pos; }

        template <typename Stop> QStringView scanUpTo(Stop&& isStop)
        {
            const qsizetype start = skipSpace();
            while (m_pos < m_text.size() && !isStop(m_text[m_pos]))
                ++m_pos;
            return m_text.mid(start, m_pos - start);
        }

    private:
        qsizetype skipSpace()
        {
            while (m_pos < m_text.size() && m_text[m_pos].isSpace())
                ++m_pos;
            return m_pos;
        }

        QStringView m_text;
        qsizetype m_pos = 0;
    };

    // The host part of a split URL still holds its port: converting ":8080" with the last label
    // would turn a one-label Unicode host into nonsense ("xn--bcher:8080-...").
    qsizetype portStart(const QString& host)
    {
        const qsizetype colon = host.lastIndexOf(u':');
        if (colon < 0 || host.indexOf(u']', colon) >= 0)
            return host.size();
        for (qsizetype i = colon + 1; i < host.size(); ++i) {
            if (!host[i].isDigit() || host[i].unicode() >= 0x80)
                return host.size();
        }
        return colon;
    }

    template <typename Convert> QString convertHost(const QString& host, Convert&& convert)
    {
        const qsizetype port = portStart(host);
        if (port == host.size())
            return convert(host);
        QString converted = convert(host.left(port));
        converted.append(QStringView(host).mid(port));
        return converted;
    }

    QString decodedOrAsWritten(const QString& text)
    {
        std::optional<QString> decoded = Percent::decode(text);
        return decoded ? std::move(*decoded) : text;
    }

} // namespace

std::vector<char32_t> longCharactersWithCount(QStringView text)
{
    const std::u32string points = Idna::codePoints(text);
    return std::vector<char32_t>(points.begin(), points.end());
}

QString stringByDeletingIgnoredCharacters(const QString& text) { return Idna::deleteIgnoredCharacters(text); }

std::optional<QString> punycodeEncodedString(const QString& text) { return Idna::punycodeEncode(text); }

std::optional<QString> punycodeDecodedString(const QString& text) { return Idna::punycodeDecode(text); }

QString IDNAEncodedString(const QString& host, Compatibility compatibility)
{
    return Idna::toAscii(host, idnaMapping(compatibility));
}

QString IDNADecodedString(const QString& host) { return Idna::toUnicode(host); }

UrlParts URLParts(const QString& url, Compatibility compatibility)
{
    const QString text = compatibilityOn(compatibility) ? url.normalized(QString::NormalizationForm_KC) : url;
    UrlParts parts;
    Scanner scanner(text);

    QStringView hostPart;
    const QChar first = scanner.peek();
    if (first != u':' && first != u'/') {
        hostPart = scanner.scanUpTo([](QChar c) { return c == u':' || c == u'/'; });
        if (scanner.peek() == u':') {
            parts.scheme = hostPart.toString();
            parts.delim = scanner.scanUpTo([](QChar c) { return c != u':' && c != u'/'; }).toString();
            // The host ends at "#" too: a fragment must not be taken for part of a host name.
            hostPart = scanner.scanUpTo([](QChar c) { return c == u'/' || c == u'?' || c == u'#'; });
        }
    }
    parts.path = scanner.scanUpTo([](QChar c) { return c == u'#'; }).toString();
    if (scanner.peek() == u'#') {
        scanner.advance();
        const QStringView fragment = scanner.scanUpTo(isLineBreak);
        if (!fragment.isEmpty())
            parts.fragment = fragment.toString();
    }

    const qsizetype at = hostPart.indexOf(u'@');
    if (at < 0) {
        parts.host = hostPart.toString();
        return parts;
    }
    const QStringView userInfo = hostPart.left(at);
    QStringView host = hostPart.mid(at + 1);
    const qsizetype secondAt = host.indexOf(u'@');
    if (secondAt >= 0)
        host = host.left(secondAt);
    parts.host = host.toString();

    const qsizetype colon = userInfo.indexOf(u':');
    if (colon < 0) {
        parts.username = userInfo.toString();
        return parts;
    }
    parts.username = userInfo.left(colon).toString();
    QStringView password = userInfo.mid(colon + 1);
    const qsizetype secondColon = password.indexOf(u':');
    if (secondColon >= 0)
        password = password.left(secondColon);
    parts.password = password.toString();
    return parts;
}

QString encodedPath(QStringView text) { return Percent::encode(text, encodedPathSet); }

QUrl addressToOpen(const QString& url)
{
    QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty())
        address = QUrl(encodedURLString(url), QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty())
        return QUrl();
    return address;
}

QString encodedURLString(const QString& url, Compatibility compatibility)
{
    const UrlParts parts = URLParts(url, compatibility);
    QString out;
    out.reserve(url.size() + 16);
    out.append(parts.scheme);
    out.append(parts.delim);
    if (parts.username) {
        // Escapes already in the user information are kept: escaping them again would send
        // different credentials.
        out.append(Percent::encodeKeepingEscapes(*parts.username, Percent::userAllowed()));
        if (parts.password) {
            out.append(u':');
            out.append(Percent::encodeKeepingEscapes(*parts.password, Percent::passwordAllowed()));
        }
        out.append(u'@');
    }
    const Idna::CompatibilityMapping mapping = idnaMapping(compatibility);
    out.append(convertHost(parts.host, [mapping](const QString& name) { return Idna::toAscii(name, mapping); }));
    out.append(encodedPath(parts.path));
    if (parts.fragment) {
        out.append(u'#');
        out.append(Percent::encode(*parts.fragment, Percent::fragmentAllowed()));
    }
    return out;
}

bool displaysAsWritten(QStringView url)
{
    // Each condition keeps one step of the general path from changing the text: white space is
    // skipped, an escape decoded, user information split (and a second "@" cut), a Punycode
    // label converted, an empty fragment dropped with its "#". Normal form KC leaves printable
    // ASCII alone.
    if (url.endsWith(u'#'))
        return false;
    for (qsizetype i = 0; i < url.size(); ++i) {
        const char16_t c = url[i].unicode();
        if (c <= 0x20 || c >= 0x7f || c == u'%' || c == u'@')
            return false;
        if ((c == u'-') && i >= 3 && url[i - 1] == u'-' && (url[i - 2].unicode() | 0x20) == u'n'
            && (url[i - 3].unicode() | 0x20) == u'x')
            return false;
    }
    return true;
}

std::optional<QStringView> plainPathExtension(QStringView url)
{
    qsizetype at = 0;
    if (url.startsWith(QLatin1String("http://")))
        at = 7;
    else if (url.startsWith(QLatin1String("https://")))
        at = 8;
    else
        return std::nullopt;
    // The host (and port): a parser could refuse other characters, and without a path after it
    // the fallback for a refused URL would read the host as the last segment.
    const qsizetype hostStart = at;
    while (at < url.size()) {
        const char16_t c = url[at].unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'
                || c == u':'))
            break;
        ++at;
    }
    if (at == hostStart || at == url.size() || url[at] != u'/')
        return std::nullopt;
    // The path up to a query or fragment, with nothing the parser would rewrite: no escape,
    // backslash, white space or character outside printable ASCII, no dot segment, no empty one.
    const qsizetype pathStart = at;
    for (; at < url.size(); ++at) {
        const char16_t c = url[at].unicode();
        if (c == u'?' || c == u'#')
            break;
        if (c <= 0x20 || c >= 0x7f || c == u'%' || c == u'\\')
            return std::nullopt;
        if (c == u'/' && at + 1 < url.size() && (url[at + 1] == u'.' || url[at + 1] == u'/'))
            return std::nullopt;
    }
    const QStringView path = url.sliced(pathStart, at - pathStart);
    // With no segment at all, a URL the parser refuses would have its host read as one.
    if (path == u"/")
        return std::nullopt;
    return pathExtension(path);
}

QStringView pathExtension(QStringView path)
{
    while (path.endsWith(u'/'))
        path.chop(1);
    const QStringView last = path.sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot <= 0)
        return {};
    return last.sliced(dot + 1);
}

QString decodedURLString(const QString& url, PasswordDisplay passwordDisplay, Compatibility compatibility)
{
    if (displaysAsWritten(url))
        return url;
    return decodedURLStringFromParts(URLParts(url, compatibility), passwordDisplay);
}

QString decodedURLStringFromParts(const UrlParts& parts, PasswordDisplay passwordDisplay)
{
    QString out;
    out.reserve(parts.scheme.size() + parts.delim.size() + parts.host.size() + parts.path.size()
        + (parts.fragment ? parts.fragment->size() + 1 : 0));
    out.append(parts.scheme);
    out.append(parts.delim);
    if (parts.username) {
        out.append(decodedOrAsWritten(*parts.username));
        if (parts.password) {
            out.append(u':');
            if (passwordDisplay == PasswordDisplay::Shown || parts.password->isEmpty())
                out.append(decodedOrAsWritten(*parts.password));
            else
                out.append(QLatin1String("***"));
        }
        out.append(u'@');
    }
    out.append(convertHost(parts.host, [](const QString& name) { return Idna::toUnicode(name); }));
    // A path that does not decode is shown as written: an empty path would make every such
    // link look like the bare host.
    out.append(decodedOrAsWritten(parts.path));
    if (parts.fragment) {
        out.append(u'#');
        out.append(decodedOrAsWritten(*parts.fragment));
    }
    return out;
}

std::optional<QString> qbStringByRemovingPercentEncoding(const QString& text) { return Percent::decode(text); }

QString qbStringByAddingPercentEncodingWithAllowedCharacters(QStringView text, const Percent::CharacterSet& allowed)
{
    return Percent::encode(text, allowed);
}

const Percent::CharacterSet& qbURLPathAllowedCharacterSet() { return Percent::pathAllowed(); }

std::optional<Url> URLWithUnicodeString(const QString& text) { return Url::parse(encodedURLString(text)); }

QString decodedURLString(const Url& url, PasswordDisplay passwordDisplay)
{
    return decodedURLString(url.absoluteString(), passwordDisplay);
}

// RFC 3986 section 5.2.4 (https://www.rfc-editor.org/rfc/rfc3986#section-5.2.4): Remove Dot
// Segments. Section 6.2.2.2 makes an escaped unreserved character the character itself, so
// "/%2E%2E/" is "/../" to a server as much as to this test.
Url withoutDotSegments(const Url& url, Url::ExcessParentSegments excess)
{
    const QStringView path = url.pathView();
    // A dot segment follows a "/": almost every path ("/a/page.html") has none and is answered
    // without a copy, which matters since robots rules ask this of every link.
    const bool escapedDot = path.contains(QLatin1String("%2e"), Qt::CaseInsensitive);
    if (!escapedDot && !path.contains(QLatin1String("/.")))
        return url;
    Url plain = url;
    if (escapedDot) {
        const QString& text = url.absoluteString();
        const qsizetype start = path.data() - text.constData();
        QString unescaped = path.toString();
        unescaped.replace(QLatin1String("%2e"), QLatin1String("."), Qt::CaseInsensitive);
        if (std::optional<Url> parsed = Url::parse(text.left(start) + unescaped + text.mid(start + path.size())))
            plain = *parsed;
    }
    // A URL resolved against itself takes nothing from the base: the section 5.2.2 transform then
    // only removes the dot segments of its path.
    return plain.resolved(plain, excess);
}

bool climbsAboveRoot(const Url& url)
{
    const QStringView path = withoutDotSegments(url, Url::ExcessParentSegments::Keep).pathView();
    return path == u"/.." || path.startsWith(u"/../");
}

} // namespace UrlStrings
