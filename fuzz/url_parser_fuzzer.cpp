// The URL parser and the URL texts on arbitrary bytes, as links in pages and lists hand them over:
// the input's first line is read as a base URL and the rest as a reference resolved against it.
// Each entry point ends without a crash, and the answers keep the promises their declarations
// make: a parsed URL reads back to the same parts, a resolved URL parses to the places noted while
// it was put together, escapes decode to the text escaped, and the shortcuts agree with the long
// way round.

#include "FuzzSetup.h"
#include "model/KstvUrl.h"
#include "model/UrlStrings.h"
#include "platform/Percent.h"
#include "platform/Url.h"

#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Whether the parts put together again (RFC 3986 section 5.3, Component Recomposition) make the
// text. Between the host and the path stands the port as written: digits, perhaps none.
bool recomposesToItsText(const Url& url)
{
    QString head;
    if (url.hasScheme())
        head += url.scheme() + u':';
    if (url.hasAuthority()) {
        head += QLatin1String("//");
        if (url.hasUser()) {
            head += url.user();
            if (url.hasPassword())
                head += u':' + url.password();
            head += u'@';
        }
        head += url.host();
    }
    QString tail = url.path();
    if (url.hasQuery())
        tail += u'?' + url.query();
    if (url.hasFragment())
        tail += u'#' + url.fragment();
    const QString& text = url.absoluteString();
    if (text.size() < head.size() + tail.size() || !text.startsWith(head) || !text.endsWith(tail))
        return false;
    const QStringView port = QStringView(text).sliced(head.size(), text.size() - head.size() - tail.size());
    if (port.isEmpty())
        return !url.hasPort();
    if (!url.hasAuthority() || port[0] != u':')
        return false;
    bool digits = true;
    for (const QChar c : port.sliced(1))
        digits = digits && c.isDigit() && c.unicode() < 0x80;
    return digits && (port.size() == 1 ? !url.hasPort() : url.port() == port.sliced(1).toInt());
}

bool sameParts(const Url& a, const Url& b)
{
    return a.absoluteString() == b.absoluteString() && a.hasScheme() == b.hasScheme()
        && a.hasAuthority() == b.hasAuthority() && a.hasUser() == b.hasUser() && a.hasPassword() == b.hasPassword()
        && a.hasQuery() == b.hasQuery() && a.hasFragment() == b.hasFragment() && a.scheme() == b.scheme()
        && a.user() == b.user() && a.password() == b.password() && a.host() == b.host() && a.port() == b.port()
        && a.path() == b.path() && a.query() == b.query() && a.fragment() == b.fragment();
}

bool hasDotSegment(QStringView path)
{
    for (const QStringView segment : path.split(u'/')) {
        if (segment == u"." || segment == u"..")
            return true;
    }
    return false;
}

void checkParsed(const Url& url)
{
    check(recomposesToItsText(url));
    const std::optional<Url> again = Url::parse(url.absoluteString());
    check(again && sameParts(*again, url));
    if (const std::optional<int> port = url.port())
        check(*port >= 0 && *port <= 65535);
    const Url bare = url.withoutFragment();
    check(!bare.hasFragment() && url.absoluteString().startsWith(bare.absoluteString()));
}

// Links are resolved against the absolute URL of their page.
void checkResolved(const Url& base, const QString& reference)
{
    if (!base.hasScheme())
        return;
    for (const Url::ExcessParentSegments excess :
        { Url::ExcessParentSegments::Drop, Url::ExcessParentSegments::Keep }) {
        const std::optional<Url> resolved = base.resolved(reference, excess);
        if (!resolved)
            continue;
        // The fast path notes the places of the parts instead of parsing its result.
        const std::optional<Url> reparsed = Url::parse(resolved->absoluteString());
        check(!resolved->absoluteString().isEmpty() && reparsed && sameParts(*reparsed, *resolved));
        // Section 5.2.2 keeps the base's path as it is for a reference without one.
        if (excess == Url::ExcessParentSegments::Drop && resolved->hasAuthority() && !hasDotSegment(base.pathView()))
            check(!hasDotSegment(resolved->pathView()));
    }
}

void checkPercent(const QString& text)
{
    for (const Percent::CharacterSet* allowed :
        { &Percent::pathAllowed(), &Percent::userAllowed(), &Percent::urlAllowed(), &Percent::fragmentAllowed() }) {
        const QString encoded = Percent::encode(text, *allowed);
        for (const QChar c : encoded)
            check(c == u'%' || allowed->contains(c.unicode()));
        if (!allowed->contains(U'%'))
            check(Percent::decode(encoded) == text);
        (void)Percent::encodeKeepingEscapes(text, *allowed);
    }
    (void)Percent::decode(text);
}

void checkTexts(const QString& text)
{
    using namespace UrlStrings;
    for (const Compatibility compatibility : { Compatibility::Off, Compatibility::On }) {
        const QString wire = encodedURLString(text, compatibility);
        (void)decodedURLString(wire, PasswordDisplay::Shown, compatibility);
        (void)IDNAEncodedString(text, compatibility);
    }
    (void)IDNADecodedString(text);
    if (displaysAsWritten(text))
        check(decodedURLStringFromParts(URLParts(text, Compatibility::Off), PasswordDisplay::Masked) == text);
    // The record's extension reads plain links without the parser; any other way is the parser's,
    // then the wire form's, then the text's up to "?" or "#".
    if (const std::optional<QStringView> extension = plainPathExtension(text))
        check(*extension == KstvUrl::extensionOf(text));
    // Punycode is quadratic and meant for labels of at most 63 characters; longer texts only cost
    // time here.
    if (text.size() <= 1000) {
        if (const std::optional<QString> punycode = punycodeEncodedString(text))
            check(punycodeDecodedString(*punycode) == text);
        (void)punycodeDecodedString(text);
    }
    if (const std::optional<Url> url = URLWithUnicodeString(text))
        checkParsed(*url);
}

void checkWithoutDotSegments(const Url& url)
{
    for (const Url::ExcessParentSegments excess :
        { Url::ExcessParentSegments::Drop, Url::ExcessParentSegments::Keep }) {
        const Url plain = UrlStrings::withoutDotSegments(url, excess);
        checkParsed(plain);
        if (!url.hasScheme() || !url.hasAuthority())
            continue;
        check(plain.schemeView() == url.schemeView() && plain.hostView() == url.hostView());
        check(sameParts(UrlStrings::withoutDotSegments(plain, excess), plain));
        if (excess == Url::ExcessParentSegments::Drop)
            check(!hasDotSegment(plain.pathView()));
    }
    (void)UrlStrings::climbsAboveRoot(url);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quietFuzzEnvironment();
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf(u'\n');
    const QString first = newline < 0 ? input : input.left(newline);
    const QString rest = newline < 0 ? QString() : input.mid(newline + 1);

    for (const QString& text : { first, rest }) {
        checkPercent(text);
        checkTexts(text);
        if (const std::optional<Url> url = Url::parse(text)) {
            checkParsed(*url);
            checkWithoutDotSegments(*url);
        }
    }
    if (const std::optional<Url> base = Url::parse(first))
        checkResolved(*base, rest);
    (void)Url::resolve(rest, std::nullopt);
    return 0;
}
