#include "platform/Url.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

bool isAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isHex(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

bool isSchemeCharacter(char16_t c) { return isAlpha(c) || isDigit(c) || c == u'+' || c == u'-' || c == u'.'; }

// Characters that may never stand unescaped anywhere in a URL (RFC 3986 section 2; "[" and "]"
// are allowed only around an IP-literal host, checked separately).
bool isForbidden(char16_t c)
{
    if (c <= 0x20 || c >= 0x7F)
        return true;
    switch (c) {
    case u'"':
    case u'<':
    case u'>':
    case u'\\':
    case u'^':
    case u'`':
    case u'{':
    case u'|':
    case u'}':
        return true;
    default:
        return false;
    }
}

// RFC 3986 section 3.2.2: IP-literal = "[" ( IPv6address / IPvFuture ) "]". The inner text is
// only checked for its character repertoire; a wrong address fails later, when it is connected to.
bool isIpLiteralCharacter(char16_t c)
{
    return isHex(c) || c == u':' || c == u'.' || c == u'v' || c == u'V' || c == u'-' || c == u'_' || c == u'~'
        || c == u'!' || c == u'$' || c == u'&' || c == u'\'' || c == u'(' || c == u')' || c == u'*' || c == u'+'
        || c == u',' || c == u';' || c == u'=' || isAlpha(c);
}

bool startsWith(QStringView text, qsizetype at, QStringView prefix)
{
    return text.size() - at >= prefix.size() && text.mid(at, prefix.size()) == prefix;
}

// Whether any segment of the path is "." or "..".
bool hasDotSegment(QStringView path)
{
    qsizetype segmentStart = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == u'/') {
            const qsizetype length = i - segmentStart;
            if ((length == 1 && path[segmentStart] == u'.')
                || (length == 2 && path[segmentStart] == u'.' && path[segmentStart + 1] == u'.'))
                return true;
            segmentStart = i + 1;
        }
    }
    return false;
}

// RFC 3986 section 5.2.4, Remove Dot Segments; steps 2A to 2E as lettered there.
void appendWithoutDotSegments(QString& out, QStringView input, Url::ExcessParentSegments excess)
{
    if (!hasDotSegment(input)) {
        out.append(input);
        return;
    }
    const qsizetype outputStart = out.size();
    // Below this length the output holds only kept ".." segments, which a later ".." must not undo.
    qsizetype floor = outputStart;
    auto removeLastSegment = [&] {
        if (out.size() <= floor) {
            if (excess == Url::ExcessParentSegments::Keep) {
                out.append(QLatin1String("/.."));
                floor = out.size();
            }
            return;
        }
        const qsizetype slash = out.lastIndexOf(u'/');
        out.truncate(std::max(std::max(slash, outputStart), floor));
    };

    qsizetype i = 0;
    while (i < input.size()) {
        // 2A.
        if (startsWith(input, i, u"../")) {
            i += 3;
            continue;
        }
        if (startsWith(input, i, u"./")) {
            i += 2;
            continue;
        }
        // 2B: "/./" becomes "/", "/." at the end becomes "/".
        if (startsWith(input, i, u"/./")) {
            i += 2;
            continue;
        }
        if (input.size() - i == 2 && startsWith(input, i, u"/.")) {
            out.append(u'/');
            break;
        }
        // 2C.
        if (startsWith(input, i, u"/../")) {
            i += 3;
            removeLastSegment();
            continue;
        }
        if (input.size() - i == 3 && startsWith(input, i, u"/..")) {
            removeLastSegment();
            out.append(u'/');
            break;
        }
        // 2D.
        const QStringView rest = input.mid(i);
        if (rest == u"." || rest == u"..")
            break;
        // 2E.
        qsizetype end = input.indexOf(u'/', input[i] == u'/' ? i + 1 : i);
        if (end < 0)
            end = input.size();
        out.append(input.mid(i, end - i));
        i = end;
    }
}

} // namespace

std::optional<Url> Url::parse(const QString& text)
{
    const QStringView s(text);
    if (s.isEmpty() || s.size() > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;

    bool hasBracket = false;
    qsizetype fragmentHash = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (isForbidden(c))
            return std::nullopt;
        if (c == u'%') {
            if (i + 2 >= s.size() || !isHex(s[i + 1].unicode()) || !isHex(s[i + 2].unicode()))
                return std::nullopt;
            i += 2;
        } else if (c == u'#') {
            if (fragmentHash >= 0)
                return std::nullopt;
            fragmentHash = i;
        } else if (c == u'[' || c == u']') {
            hasBracket = true;
        }
    }

    Url url;
    url.m_text = text;
    auto set = [&url](Part part, qsizetype start, qsizetype end) {
        url.m_spans[part] = Span { static_cast<std::int32_t>(start), static_cast<std::int32_t>(end - start) };
    };
    const qsizetype end = fragmentHash >= 0 ? fragmentHash : s.size();
    if (fragmentHash >= 0)
        set(Fragment, fragmentHash + 1, s.size());

    // RFC 3986 section 3.1: a scheme only when the text before the first ":" is a valid scheme;
    // anything else is read as a relative reference whose path holds the ":".
    qsizetype pos = 0;
    {
        qsizetype i = 0;
        while (i < end && s[i] != u':' && s[i] != u'/' && s[i] != u'?')
            ++i;
        if (i > 0 && i < end && s[i] == u':' && isAlpha(s[0].unicode())) {
            bool valid = true;
            for (qsizetype k = 1; k < i && valid; ++k)
                valid = isSchemeCharacter(s[k].unicode());
            if (valid) {
                set(Scheme, 0, i);
                pos = i + 1;
            }
        }
    }

    // Section 3.2: the authority follows "//" and ends at the next "/", "?" or "#".
    if (startsWith(s.left(end), pos, u"//")) {
        const qsizetype authorityStart = pos + 2;
        qsizetype authorityEnd = authorityStart;
        while (authorityEnd < end && s[authorityEnd] != u'/' && s[authorityEnd] != u'?')
            ++authorityEnd;
        qsizetype hostStart = authorityStart;
        const qsizetype at = s.left(authorityEnd).indexOf(u'@', authorityStart);
        if (at >= 0) {
            if (s.left(authorityEnd).indexOf(u'@', at + 1) >= 0)
                return std::nullopt;
            const qsizetype colon = s.left(at).indexOf(u':', authorityStart);
            if (colon >= 0) {
                set(User, authorityStart, colon);
                set(Password, colon + 1, at);
            } else {
                set(User, authorityStart, at);
            }
            hostStart = at + 1;
        }
        qsizetype hostEnd = hostStart;
        if (hostStart < authorityEnd && s[hostStart] == u'[') {
            const qsizetype close = s.left(authorityEnd).indexOf(u']', hostStart);
            if (close < 0 || close == hostStart + 1)
                return std::nullopt;
            for (qsizetype k = hostStart + 1; k < close; ++k) {
                if (!isIpLiteralCharacter(s[k].unicode()))
                    return std::nullopt;
            }
            hostEnd = close + 1;
            if (hostEnd < authorityEnd && s[hostEnd] != u':')
                return std::nullopt;
        } else {
            while (hostEnd < authorityEnd && s[hostEnd] != u':')
                ++hostEnd;
        }
        set(Host, hostStart, hostEnd);
        if (hostEnd < authorityEnd) {
            // Section 3.2.3: port = *DIGIT. An empty port is allowed and means none.
            const qsizetype portStart = hostEnd + 1;
            if (authorityEnd - portStart > 5)
                return std::nullopt;
            int port = 0;
            for (qsizetype k = portStart; k < authorityEnd; ++k) {
                if (!isDigit(s[k].unicode()))
                    return std::nullopt;
                port = port * 10 + (s[k].unicode() - u'0');
            }
            if (port > 65535)
                return std::nullopt;
            if (authorityEnd > portStart)
                set(Port, portStart, authorityEnd);
        }
        pos = authorityEnd;
    }

    qsizetype pathEnd = pos;
    while (pathEnd < end && s[pathEnd] != u'?')
        ++pathEnd;
    set(Path, pos, pathEnd);
    if (pathEnd < end)
        set(Query, pathEnd + 1, end);

    if (hasBracket) {
        // Only the two brackets of an IP-literal host may stand unescaped.
        const Span host = url.m_spans[Host];
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] != u'[' && s[i] != u']')
                continue;
            const bool aroundHost = host.length >= 2
                && ((s[i] == u'[' && i == host.start) || (s[i] == u']' && i == host.start + host.length - 1));
            if (!aroundHost)
                return std::nullopt;
        }
    }
    return url;
}

std::optional<Url> Url::resolve(const QString& reference, const std::optional<Url>& base, ExcessParentSegments excess)
{
    if (!base)
        return parse(reference);
    return base->resolved(reference, excess);
}

std::optional<Url> Url::resolved(const QString& reference, ExcessParentSegments excess) const
{
    // RFC 3986 section 5.4.1: the empty reference is the base without its fragment. Handled
    // here because the empty text does not parse on its own.
    if (reference.isEmpty())
        return withoutFragment();
    const std::optional<Url> parsed = parse(reference);
    if (!parsed)
        return std::nullopt;
    return resolved(*parsed, excess);
}

// RFC 3986 section 5.2.2, Transform References, recomposed as in section 5.3.
Url Url::resolved(const Url& r, ExcessParentSegments excess) const
{
    const Url& base = *this;
    if (r.hasScheme() && !hasDotSegment(r.pathView()))
        return r;

    QString target;
    target.reserve(base.m_text.size() + r.m_text.size());
    // The components' places are noted while the text is put together, so that the common
    // result (scheme and authority) needs no second parse.
    Url out;
    auto mark = [&target, &out](Part part, qsizetype start) {
        out.m_spans[part] = Span { static_cast<std::int32_t>(start), static_cast<std::int32_t>(target.size() - start) };
    };
    auto appendScheme = [&target, &mark](const Url& from) {
        target.append(from.schemeView());
        mark(Scheme, 0);
        target.append(u':');
    };
    auto appendAuthority = [&target, &out](const Url& from) {
        target.append(u"//");
        const QStringView authority = from.authorityView();
        const std::int32_t authorityStart = from.has(User) ? from.m_spans[User].start : from.m_spans[Host].start;
        const std::int32_t shift = static_cast<std::int32_t>(target.size()) - authorityStart;
        for (Part part : { User, Password, Host, Port }) {
            if (from.has(part))
                out.m_spans[part] = Span { from.m_spans[part].start + shift, from.m_spans[part].length };
        }
        target.append(authority);
    };
    auto appendQuery = [&target, &mark](const Url& from) {
        if (from.hasQuery()) {
            target.append(u'?');
            const qsizetype start = target.size();
            target.append(from.queryView());
            mark(Query, start);
        }
    };
    const auto appendPath = [&](auto&& write) {
        const qsizetype start = target.size();
        write();
        mark(Path, start);
    };

    if (r.hasScheme()) {
        appendScheme(r);
        if (r.hasAuthority())
            appendAuthority(r);
        appendPath([&] { appendWithoutDotSegments(target, r.pathView(), excess); });
        appendQuery(r);
    } else {
        if (base.hasScheme())
            appendScheme(base);
        if (r.hasAuthority()) {
            appendAuthority(r);
            appendPath([&] { appendWithoutDotSegments(target, r.pathView(), excess); });
            appendQuery(r);
        } else {
            if (base.hasAuthority())
                appendAuthority(base);
            const QStringView referencePath = r.pathView();
            if (referencePath.isEmpty()) {
                appendPath([&] { target.append(base.pathView()); });
                appendQuery(r.hasQuery() ? r : base);
            } else {
                appendPath([&] {
                    if (referencePath.startsWith(u'/')) {
                        appendWithoutDotSegments(target, referencePath, excess);
                        return;
                    }
                    // Section 5.2.3, Merge Paths.
                    const QStringView basePath = base.pathView();
                    const QStringView baseDirectory = base.hasAuthority() && basePath.isEmpty()
                        ? QStringView(u"/")
                        : basePath.left(basePath.lastIndexOf(u'/') + 1);
                    if (!hasDotSegment(baseDirectory) && !hasDotSegment(referencePath)) {
                        // The common case needs no merged copy.
                        target.append(baseDirectory);
                        target.append(referencePath);
                    } else {
                        // "../" links are common; the merged text lives only for this call, in
                        // a buffer each thread keeps.
                        thread_local std::u16string merged;
                        merged.assign(baseDirectory.utf16(), std::size_t(baseDirectory.size()));
                        merged.append(referencePath.utf16(), std::size_t(referencePath.size()));
                        appendWithoutDotSegments(target, QStringView(merged), excess);
                    }
                });
                appendQuery(r);
            }
        }
    }
    if (r.hasFragment()) {
        target.append(u'#');
        const qsizetype start = target.size();
        target.append(r.fragmentView());
        mark(Fragment, start);
    }

    // Every piece came from a valid URL and was copied whole, so with a scheme and an authority
    // the text reads back into exactly the places noted: the authority holds no "/" or "?", the
    // path then starts with "/" (or is empty) and holds no "?", the query no "#".
    if (out.has(Scheme) && out.has(Host) && target.size() <= std::numeric_limits<std::int32_t>::max()) {
        out.m_text = std::move(target);
        return out;
    }
    // Without them a ":" in the first segment could read as a scheme, or a path starting "//" as
    // an authority: the text is parsed again, and the reference kept if it no longer parses.
    std::optional<Url> result = parse(target);
    return result ? std::move(*result) : r;
}

std::optional<int> Url::port() const
{
    if (!has(Port))
        return std::nullopt;
    return view(Port).toInt();
}

Url Url::withoutFragment() const
{
    if (!has(Fragment))
        return *this;
    Url url = *this;
    url.m_text.truncate(m_spans[Fragment].start - 1);
    url.m_spans[Fragment] = Span {};
    return url;
}

QString Url::component(Part part) const
{
    const Span span = m_spans[part];
    if (span.length <= 0)
        return QString();
    return m_text.mid(span.start, span.length);
}

QStringView Url::view(Part part) const
{
    const Span span = m_spans[part];
    if (span.length <= 0)
        return QStringView();
    return QStringView(m_text).mid(span.start, span.length);
}

QStringView Url::authorityView() const
{
    if (!has(Host))
        return QStringView();
    const std::int32_t start = has(User) ? m_spans[User].start : m_spans[Host].start;
    return QStringView(m_text).mid(start, m_spans[Path].start - start);
}
