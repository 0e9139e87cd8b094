/*
 * Copies a page from input to output while replacing the link and image values it finds on the
 * way. bigKahunaPass walks the bytes and hands each tag to scanTag, which reads the attributes and
 * gives the values to be rewritten to scanValue; that decodes a value, picks the replacement by
 * tag and has writeValue put it back as markup. The scanning methods share the output buffer and
 * pass the read position along by return value. A base URL met on the way is remembered and
 * affects the image and link-element URLs that come after it.
 */
#include "archive/LinkRelativizer.h"

#include "parse/KstvParser.h"
#include "platform/Log.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

/// Whether the letters of `word` (lower case) follow at `at`, in either case.
bool lettersAt(QByteArrayView data, qsizetype at, const char* word)
{
    // A word that would run past the end of the page counts as no match, so callers may ask at any
    // position up to the end.
    for (qsizetype k = 0; word[k] != '\0'; ++k) {
        if (at + k >= data.size() || lower(data[at + k]) != word[k])
            return false;
    }
    return true;
}

/// The extension of the last path component: the text after its last "." when that is not its
/// first character; empty when there is none.
QString extensionOf(const QString& path)
{
    // Trailing slashes go first, so "a/b.html/" gives "html". A dot in a folder name does not
    // count: "v1.2/page" gives an empty result, and so does ".htaccess", whose dot is its first
    // character.
    QString trimmed = path;
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const QString component = trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
    const qsizetype dot = component.lastIndexOf(u'.');
    return dot > 0 ? component.mid(dot + 1) : QString();
}

/// A scheme such as "mailto:" or "javascript:" before any "/", "?" or "#".
QString schemeOf(const QString& value)
{
    // The first character must be an ASCII letter, and the first character that cannot belong to a
    // scheme ends the search. "Mailto:x" gives "mailto", while "page?t=1:30" stops at the "?" and
    // gives none.
    for (qsizetype k = 0; k < value.size(); ++k) {
        const QChar c = value[k];
        if (c == u':')
            return k > 0 ? value.left(k).toLower() : QString();
        const bool schemeChar = (c.isLetter() && c.unicode() < 128)
            || (k > 0 && ((c.isDigit() && c.unicode() < 128) || c == u'+' || c == u'-' || c == u'.'));
        if (!schemeChar)
            return {};
    }
    return {};
}

}

std::optional<QByteArray> LinkRelativizer::relativize(
    QByteArrayView page, const QString& domain, int depth, const QString& sessidParam)
{
    if (page.isEmpty()) {
        if (Log::enabled(1))
            Log::format(1, "LinkRelativizer parser initiated with nil or no data");
        return std::nullopt;
    }
    // A cheap filter that spares most of the work on pages without links. The spelling is compared
    // exactly, and a page with nothing but images yields no result.
    const bool hasMarker = page.contains(QByteArrayView("href")) || page.contains(QByteArrayView("HREF"))
        || page.contains(QByteArrayView("frameset")) || page.contains(QByteArrayView("FRAMESET"));
    if (!hasMarker && !KstvParser::pageIsMetaRefresh(page))
        return std::nullopt;
    LinkRelativizer relativizer(page, domain, depth, sessidParam);
    relativizer.bigKahunaPass();
    return std::move(relativizer.m_output);
}

// The page is held as a view, so its bytes must outlive this object. A depth below zero counts as
// zero, the top of the archive.
LinkRelativizer::LinkRelativizer(QByteArrayView page, const QString& domain, int depth, const QString& sessidParam)
    : m_data(page)
    , m_domain(domain)
    , m_depth(depth < 0 ? 0 : depth)
    , m_sessidParam(sessidParam)
{
    // Attribute values are decoded in the encoding the page declares, or as UTF-8 when it declares
    // none.
    const TextEncoding declared = TextDecoder::encodingDeclaredByPage(page);
    m_decoder.setUseEncoding(declared != TextEncodings::None ? declared : TextEncodings::Utf8);
}

void LinkRelativizer::bigKahunaPass()
{
    // An eighth more than the input is a first guess that saves reallocations; the buffer still
    // grows when the rewritten values need more.
    m_output.reserve(m_data.size() + m_data.size() / 8);
    const qsizetype n = m_data.size();
    qsizetype i = 0;
    // On each round everything before i has already been written, and each branch moves i forward
    // by at least one byte, so the loop ends and no byte is lost or doubled.
    while (i < n) {
        if (m_data[i] != '<') {
            // Plain text up to the next tag goes out in one piece.
            qsizetype next = i;
            while (next < n && m_data[next] != '<')
                ++next;
            m_output.append(m_data.sliced(i, next - i));
            i = next;
            continue;
        }
        if (lettersAt(m_data, i + 1, "!--")) {
            // The search begins after the opening dashes, so "<!-->" is not closed by its own. A
            // comment that is never closed runs to the end of the page.
            const qsizetype end = QByteArrayView(m_data).indexOf(QByteArrayView("-->"), i + 4);
            const qsizetype stop = end < 0 ? n : end + 3;
            m_output.append(m_data.sliced(i, stop - i));
            i = stop;
            continue;
        }
        // The opening tag belongs to the copied region too, so the src of a script keeps its
        // original value.
        const char* skipped = lettersAt(m_data, i + 1, "script") ? "script"
            : lettersAt(m_data, i + 1, "style")                  ? "style"
                                                                 : nullptr;
        if (skipped) {
            // The region ends at a "/" directly followed by the element's name inside a tag; an
            // escaped "<\/script" in script text does not end it.
            qsizetype k = i + 1;
            bool inTag = true;
            qsizetype stop = n;
            for (; k < n; ++k) {
                const char c = m_data[k];
                if (c == '<')
                    inTag = true;
                else if (c == '>')
                    inTag = false;
                else if (c == '/' && inTag && m_data[k - 1] != '\\' && lettersAt(m_data, k + 1, skipped)) {
                    // The region stops at the slash, after its "<" has been taken in. The
                    // remaining "/script>" then goes out as plain text on the next round.
                    stop = k;
                    break;
                }
            }
            m_output.append(m_data.sliced(i, stop - i));
            i = stop;
            continue;
        }
        i = scanTag(i);
    }
}

// Handles one tag starting at the "<" and returns the index of the first byte not yet written.
// Whatever it steps over must be appended before it returns, since the caller goes on from that
// index.
qsizetype LinkRelativizer::scanTag(qsizetype i)
{
    const qsizetype n = m_data.size();
    const qsizetype start = i;
    ++i;
    while (i < n && isBlank(m_data[i]))
        ++i;
    // "a" and "frame" must be followed by white space, which keeps "abbr" and "frameset" from
    // being taken for them.
    Tag tag = Tag::Other;
    if (lettersAt(m_data, i, "a") && i + 1 < n && isBlank(m_data[i + 1]))
        tag = Tag::A;
    else if (lettersAt(m_data, i, "base"))
        tag = Tag::Base;
    else if (lettersAt(m_data, i, "link"))
        tag = Tag::Link;
    else if (lettersAt(m_data, i, "img"))
        tag = Tag::Img;
    else if (lettersAt(m_data, i, "frame") && i + 5 < n && isBlank(m_data[i + 5]))
        tag = Tag::Frame;
    if (tag == Tag::Other) {
        // Copied through up to the next byte; another "<" starts over there.
        m_output.append(m_data.sliced(start, i - start));
        return i;
    }
    while (i < n && !isBlank(m_data[i]) && m_data[i] != '>')
        ++i;
    m_output.append(m_data.sliced(start, i - start));

    // Attributes, read as names and values so that text inside another attribute's value is
    // never taken for a link.
    while (i < n) {
        const char c = m_data[i];
        if (c == '>') {
            m_output.append(c);
            return i + 1;
        }
        if (c == '<')
            return i; // an unterminated tag: the next one starts here
        if (isBlank(c) || c == '/') {
            m_output.append(c);
            ++i;
            continue;
        }
        const qsizetype nameStart = i;
        while (i < n && !isBlank(m_data[i]) && m_data[i] != '=' && m_data[i] != '>' && m_data[i] != '<')
            ++i;
        // The lower-case copy serves the comparisons below; the output gets the name as the page
        // spells it.
        const QByteArray name = m_data.sliced(nameStart, i - nameStart).toByteArray().toLower();
        m_output.append(m_data.sliced(nameStart, i - nameStart));
        qsizetype j = i;
        while (j < n && isBlank(m_data[j]))
            ++j;
        // An attribute without a value, such as "disabled". The position stays right after the
        // name, so the white space looked past here is copied on the next round.
        if (j >= n || m_data[j] != '=')
            continue;
        ++j;
        while (j < n && isBlank(m_data[j]))
            ++j;
        m_output.append(m_data.sliced(i, j - i));
        i = j;
        if (i >= n)
            break;

        bool rewritten = false;
        bool srcset = false;
        if (tag == Tag::A || tag == Tag::Base || tag == Tag::Link) {
            // A match anywhere in the name is enough, so "data-href" is rewritten like "href".
            rewritten = name.contains("href");
        } else {
            const qsizetype src = name.indexOf("src");
            rewritten = src >= 0;
            // The letter after "src" tells a candidate list from a single URL: "srcset" has an "s"
            // there, "src" has nothing.
            srcset = rewritten && tag == Tag::Img && src + 3 < name.size() && name[src + 3] == 's';
        }
        if (rewritten) {
            i = scanValue(i, tag, srcset);
            continue;
        }
        // Any other value is copied as it stands.
        const char quote = m_data[i];
        // A quoted value runs through its closing quote, so a ">" inside it does not end the tag.
        // Without a closing quote it takes the rest of the page.
        qsizetype end = i;
        if (quote == '"' || quote == '\'') {
            end = m_data.indexOf(quote, i + 1);
            end = end < 0 ? n : end + 1;
        } else {
            while (end < n && !isBlank(m_data[end]) && m_data[end] != '>')
                ++end;
        }
        m_output.append(m_data.sliced(i, end - i));
        i = end;
    }
    return i;
}

// Takes the position of the value's first byte, which may be its quote, and returns the position
// where scanTag goes on. The opening quote is written before the value is judged, so each way out
// has to write just what follows it.
qsizetype LinkRelativizer::scanValue(qsizetype i, Tag tag, bool srcset)
{
    const qsizetype n = m_data.size();
    const char quote = m_data[i];
    const bool quoted = quote == '"' || quote == '\'';
    if (quoted) {
        m_output.append(quote);
        ++i;
    }
    qsizetype end = i;
    if (quoted) {
        end = m_data.indexOf(quote, i);
        if (end < 0)
            end = n;
    } else {
        while (end < n && !isBlank(m_data[end]) && m_data[end] != '>')
            ++end;
    }
    const QByteArrayView raw = m_data.sliced(i, end - i);
    // A value cut short would be a broken link, and one still open at the end of the page is not
    // a value at all: both are copied through as they stand.
    if (raw.size() > maximumValueBytes || (quoted && end >= n)) {
        m_output.append(raw);
        // For an overlong quoted value this position is the closing quote, which scanTag then
        // copies as if it began a name.
        return end;
    }
    const QString decoded = m_decoder.unescapedStringFromBufferLength(raw.data(), raw.size());
    QString replacement;
    switch (tag) {
    case Tag::A:
    case Tag::Frame:
        replacement = processLinkUrl(decoded);
        break;
    case Tag::Base:
        // The address is kept before it is replaced, because absolutizeUrl needs it for later
        // images. The page itself gets "./", so that relative links start from its own folder on
        // disc.
        m_baseUrl = decoded;
        replacement = QStringLiteral("./");
        break;
    case Tag::Link:
        replacement = processImgUrl(decoded);
        break;
    case Tag::Img:
        replacement = srcset ? processImgSet(decoded) : processImgUrl(decoded);
        break;
    case Tag::Other:
        replacement = decoded;
        break;
    }
    writeValue(raw, decoded, replacement, quoted);
    if (quoted && end < n) {
        m_output.append(quote);
        ++end;
    }
    return end;
}

void LinkRelativizer::writeValue(QByteArrayView raw, const QString& decoded, const QString& replacement, bool quoted)
{
    // An untouched value goes out as its original bytes, which keeps the page's own references and
    // encoding. The functions that compute replacements rely on this when they return their input
    // to mean no change.
    if (replacement == decoded) {
        m_output.append(raw);
        return;
    }
    // The value goes back into markup: characters that would end or change it are written as
    // references, and so is everything outside ASCII, which reads the same in any page encoding.
    for (const char32_t code : replacement.toUcs4()) {
        // Working on whole code points gives one reference even for characters stored as two
        // UTF-16 units: "é" becomes "&#xE9;" and U+1F600 becomes "&#x1F600;".
        if (code >= 0x80) {
            m_output.append("&#x" + QByteArray::number(quint32(code), 16).toUpper() + ';');
            continue;
        }
        const char c = char(code);
        switch (c) {
        case '&':
            m_output.append("&amp;");
            break;
        case '"':
            m_output.append("&quot;");
            break;
        case '\'':
            m_output.append("&#39;");
            break;
        case '<':
            m_output.append("&lt;");
            break;
        case '>':
            m_output.append("&gt;");
            break;
        default:
            // Without quotes, white space would end the value, so a space is written as "&#32;".
            if (!quoted && (isBlank(c) || c == '`' || c == '='))
                m_output.append("&#" + QByteArray::number(int(code)) + ';');
            else if (code < 0x20 || code == 0x7F)
                m_output.append("&#" + QByteArray::number(int(code)) + ';');
            else
                m_output.append(c);
        }
    }
}

QString LinkRelativizer::processLinkUrl(const QString& value) const
{
    if (value.isEmpty() || m_domain.isEmpty() || value.startsWith(u'#'))
        return value;
    QString link = value;
    if (link.startsWith(QLatin1String("//")))
        link.prepend(QLatin1String("http:"));
    const QString scheme = schemeOf(link);
    if (!scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return value; // mailto:, javascript:, tel: and the like are not pages of the archive

    // The fragment is set aside so that the file name rules in localPath do not see it, and is put
    // back at the end.
    const qsizetype hash = link.indexOf(u'#');
    const QString fragment = hash < 0 ? QString() : link.mid(hash);
    if (hash >= 0)
        link.truncate(hash);

    QString path;
    if (!scheme.isEmpty()) {
        // Internal only when the host is the domain itself: a subdomain, a longer host that begins
        // with the domain, or the domain inside a query belong to other sites.
        const qsizetype hostStart = link.indexOf(QLatin1String("://")) + 3;
        if (link.mid(hostStart, m_domain.size()).compare(m_domain, Qt::CaseInsensitive) != 0)
            return value;
        const qsizetype after = hostStart + m_domain.size();
        // The host must end right after the domain, so "example.com.au" and "example.com:8080" do
        // not count as "example.com".
        if (after < link.size() && link[after] != u'/' && link[after] != u'?')
            return value;
        path = link.mid(after);
        if (!path.startsWith(u'/'))
            path.prepend(u'/');
    } else {
        path = link;
    }
    return localPath(path) + fragment;
}

QString LinkRelativizer::localPath(QString path) const
{
    if (path == QLatin1String("/")) {
        path = QStringLiteral("index.html");
        return QStringLiteral("../").repeated(m_depth) + path;
    }
    // A leading slash means the top of the site, reached by one "../" for each level of depth: at
    // depth 2, "/a.html" becomes "../../a.html". Other paths keep their own start.
    if (path.startsWith(u'/')) {
        path.remove(0, 1);
        path.prepend(QStringLiteral("../").repeated(m_depth));
    }
    // Folder-like addresses point to an index file: at depth 0, "/docs/" becomes "docs/index.html"
    // and "/about" becomes "about/index.html".
    if (path.isEmpty() || path.endsWith(u'/'))
        path += QLatin1String("index.html");
    else if (extensionOf(path).isEmpty())
        path += QLatin1String("/index.html");

    // Has to happen while "?" and "&" are still in place, and before the extension is tested: with
    // "sid=" as the parameter, "a.php?sid=5" shrinks to "a.php" and then becomes "a.html".
    if (!m_sessidParam.isEmpty())
        path = removeSessionIdFrom(path, m_sessidParam);
    if (extensionOf(path) == QLatin1String("php"))
        path.replace(path.lastIndexOf(QLatin1String(".php")), 4, QLatin1String(".html"));
    else if (path.contains(QLatin1String(".php?")) || path.contains(QLatin1String(".asp?")))
        path += QLatin1String(".html");
    // A browser would read a "?" in the link as the start of a query and not as part of a file
    // name.
    path.replace(u'?', u'q');
    path.replace(u'&', u'a');
    return path;
}

QString LinkRelativizer::processImgUrl(const QString& value) const { return absolutizeUrl(value).value_or(value); }

QString LinkRelativizer::processImgSet(const QString& value) const
{
    // Candidates are a URL and optional descriptors, separated by commas; a URL may end with the
    // comma itself when it has no descriptor.
    const QStringList tokens = value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList written;
    // In "a.png 1x, b.png 2x" the comma after "1x" ends the first candidate, so the next token is
    // read as a URL again. Descriptors are kept as they are.
    bool expectUrl = true;
    for (const QString& token : tokens) {
        if (expectUrl) {
            QString url = token;
            const bool endsCandidate = url.endsWith(u',');
            while (url.endsWith(u','))
                url.chop(1);
            written.append(processImgUrl(url) + (endsCandidate ? QStringLiteral(",") : QString()));
            expectUrl = endsCandidate;
        } else {
            written.append(token);
            expectUrl = token.endsWith(u',');
        }
    }
    return written.join(u' ');
}

std::optional<QString> LinkRelativizer::absolutizeUrl(const QString& value) const
{
    if (value.startsWith(QLatin1String("//")))
        return QStringLiteral("http:") + value;
    // Values with a scheme of their own, such as "data:" images, need no base and are left alone.
    if (m_domain.isEmpty() || value.contains(QLatin1String("://")) || !schemeOf(value).isEmpty())
        return std::nullopt;
    const QUrl root(QStringLiteral("http://") + m_domain + u'/');
    QUrl reference = root;
    if (!m_baseUrl.isEmpty()) {
        const QString base
            = m_baseUrl.startsWith(QLatin1String("//")) ? QStringLiteral("http:") + m_baseUrl : m_baseUrl;
        const QUrl parsed(base);
        // A base without a scheme, such as "/img/", is itself resolved against the site's root
        // first.
        reference = parsed.isValid() && !parsed.scheme().isEmpty() ? parsed : root.resolved(parsed);
    }
    QUrl resolved = reference.isValid() ? reference.resolved(QUrl(value)) : QUrl();
    // A base that leads to no host, such as a "file:" address, is passed over in favour of the
    // site's root.
    if (!resolved.isValid() || resolved.host().isEmpty())
        resolved = root.resolved(QUrl(value));
    if (!resolved.isValid() || resolved.host().isEmpty()) {
        if (Log::enabled(1)) {
            Log::format(1,
                "unable to make a base url for relative image locations, baseUrl is %s, domain is %s, this url %s",
                qUtf8Printable(m_baseUrl), qUtf8Printable(m_domain), qUtf8Printable(value));
        }
        return std::nullopt;
    }
    return resolved.toString(QUrl::FullyEncoded);
}

QString LinkRelativizer::removeSessionIdFrom(const QString& link, const QString& sessidParam)
{
    if (sessidParam.isEmpty())
        return link;
    qsizetype cut = link.indexOf(u'?' + sessidParam);
    if (cut >= 0) {
        // After "?" the cut lies behind the separator, which stays to introduce other parameters;
        // after "&" the cut takes the separator along.
        ++cut;
    } else {
        cut = link.indexOf(u'&' + sessidParam);
        if (cut < 0)
            return link;
    }
    // Starting one past the cut skips the "&" that introduces the parameter itself. With "sid=",
    // "a?p=2&sid=1&q=3" becomes "a?p=2&q=3".
    const qsizetype nextAmp = link.indexOf(u'&', cut + 1);
    if (nextAmp >= 0)
        return link.left(cut) + link.mid(nextAmp);
    // The parameter was the last one, so a separator left dangling goes as well: "a?sid=1" becomes
    // "a".
    QString head = link.left(cut);
    while (head.endsWith(u'&') || head.endsWith(u'?'))
        head.chop(1);
    while (head.startsWith(u'&') || head.startsWith(u'?'))
        head.remove(0, 1);
    return head;
}
