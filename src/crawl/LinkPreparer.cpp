/*
 * Turns the links a parser finds on one page into records ready for filing: resolved, filtered,
 * decoded and supplied with lookup keys and hashes. rulesFor first copies the parts of the scan's
 * scope and settings this work needs, and takenFrom tells whether such a copy still matches a
 * scope. baseUrlFor gives the address that relative links start from. prepareAll then pulls links
 * from the parser one by one and keeps those that prepare accepts. Whether a link is internal is
 * left open here, so keys for both cases are prepared.
 */
#include "crawl/LinkPreparer.h"

#include "crawl/FlatUrlIndex.h"
#include "crawl/ScanLinkStore.h"
#include "model/AsciiText.h"
#include "model/UrlStrings.h"
#include "parse/KstvParser.h"
#include "platform/Log.h"
#include "sites/ScanSettings.h"

namespace {

/// Bytes of a link in the page's own encoding, escaped where a URL may not hold them.
QString escapeBytes(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QString escaped;
    escaped.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        // Plain char may be signed, and a byte such as 0xE9 would then be negative, fail the range
        // test wrongly and index outside the digit table.
        const auto value = static_cast<unsigned char>(byte);
        // The percent sign is let through, so escapes already in the link are not escaped twice.
        // Byte 0xE9 is above the range and becomes "%E9", from 14 and 9.
        if (value > 0x20 && value < 0x7f && value != '"' && value != '<' && value != '>' && value != '\\'
            && value != '^' && value != '`' && value != '{' && value != '|' && value != '}') {
            escaped.append(QLatin1Char(byte));
            continue;
        }
        escaped.append(u'%');
        escaped.append(QLatin1Char(hex[value >> 4]));
        escaped.append(QLatin1Char(hex[value & 0xf]));
    }
    return escaped;
}

/// The lookup key of `decoded`, or a null text where the key is `decoded` itself.
QString keyUnlessDecoded(const QString& decoded, bool internal, const CrawlLookup::Options& options)
{
    QString scratch;
    const QStringView key = CrawlLookup::keyViewFor(decoded, internal, options, scratch);
    // A filled scratch means the key had to be built as a new text. Otherwise the key is a view
    // into decoded: of the same length it is the whole text, and a shorter one is copied so that
    // it does not depend on decoded.
    if (!scratch.isEmpty())
        return scratch;
    if (key.size() == decoded.size())
        return QString();
    return key.toString();
}

} // namespace

// Domains and robots.txt are not compared because rulesFor clears them. hashIsBad and lookup come
// from ScanSettings and are not covered by this answer.
bool LinkPreparer::Rules::takenFrom(const ScopeRules& other, TextEncoding otherEncoding) const
{
    const ScopeSettings& mine = scope.settings();
    const ScopeSettings& theirs = other.settings();
    return encoding == otherEncoding && mine.localScan == theirs.localScan
        && mine.tolerateUpADirectory == theirs.tolerateUpADirectory && mine.localRoot == theirs.localRoot
        && mine.ignoreList == theirs.ignoreList;
}

std::shared_ptr<const LinkPreparer::Rules> LinkPreparer::rulesFor(
    const ScopeRules& scope, const ScanSettings& settings, TextEncoding encoding)
{
    auto rules = std::make_shared<Rules>();
    // Works on a copy, so clearing the domains and robots.txt leaves the scan's own scope as it
    // is. Without them the rules stay usable while those two change during a scan.
    ScopeSettings fixed = scope.settings();
    fixed.domains.clear();
    fixed.robots.reset();
    rules->scope = ScopeRules(std::move(fixed));
    rules->hashIsBad = settings.hashIsBad;
    rules->lookup = ScanLinkStore::fixedLookupOptions(settings);
    rules->encoding = encoding;
    return rules;
}

// Without a base href the page's own address serves, encoded only if it does not parse as it
// stands. A relative base href is resolved against the page, and one that cannot be resolved falls
// back to the page's address.
QString LinkPreparer::baseUrlFor(
    const QString& actual, const std::optional<QString>& baseHref, UrlStrings::Compatibility compatibility)
{
    if (!baseHref)
        return Url::parse(actual) ? actual : UrlStrings::encodedURLString(actual, compatibility);
    if (*baseHref == QLatin1String("/")) {
        const std::optional<Url> url = Url::parse(UrlStrings::encodedURLString(actual, compatibility));
        if (!url) {
            Log::line(0, QStringLiteral("unable to make a base URL while parsing page %1").arg(actual));
            return actual;
        }
        QString base = QStringLiteral("%1://%2").arg(url->scheme(), url->host());
        const std::optional<int> port = url->port();
        // Ports 80 and 0 are dropped and others kept, so 8080 stays in the base. The result has no
        // trailing slash.
        if (port && *port != 80 && *port != 0)
            base += QStringLiteral(":%1").arg(*port);
        return base;
    }
    if (const std::optional<Url> url
        = ScopeRules::makeNSURLFromStringRelativeToStrUrl(*baseHref, ScopeRules::PageBase(actual, compatibility)))
        return url->absoluteString();
    return actual;
}

// A caller that has already taken the first link from the parser passes it as href; otherwise it
// is fetched here. The parser is used up afterwards, as its links are released.
std::vector<PreparedLink> LinkPreparer::prepareAll(
    KstvParser& parser, const ScopeRules::PageBase& base, const Rules& rules, std::optional<QString> href)
{
    std::vector<PreparedLink> links;
    links.reserve(std::size_t(parser.linksAheadHint()) + 1);
    if (!href)
        href = parser.getNextHref();
    while (href) {
        PreparedLink link;
        link.href = std::move(*href);
        // These getters describe the link the parser returned last, so they must be read before
        // the next getNextHref.
        link.text = parser.getLinkText();
        link.rel = parser.getRel();
        link.targetAttr = parser.getTargetAttr();
        link.hreflang = parser.getHreflang();
        link.imageSource = parser.isImageSource();
        if (prepare(link, base, rules))
            links.push_back(std::move(link));
        href = parser.getNextHref();
    }
    parser.releaseLinks();
    return links;
}

// Fills link from its href and answers whether to keep it. The href itself is emptied on the way.
bool LinkPreparer::prepare(PreparedLink& link, const ScopeRules::PageBase& base, const Rules& rules)
{
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("starting loop with %1").arg(link.href));
    if (link.href == QLatin1String("./"))
        link.href = base.text();
    else if (link.href.size() > 2 && link.href.startsWith(QLatin1String("./")))
        link.href = link.href.mid(2);

    // An empty link has no address to resolve. It is kept, marked as missing, only when the scan
    // reports such links; "#top" is dropped below in either case.
    if (link.href.isEmpty() || link.href == QLatin1String("#")) {
        link.missing = true;
        return rules.hashIsBad;
    }
    if (link.href.startsWith(u'#'))
        return false;

    std::optional<Url> resolved = rules.scope.resolveLink(link.href, base);
    if (!resolved) {
        // Last resort: the link's characters in the scan's own encoding, escaped.
        if (const std::optional<QByteArray> bytes = TextCodec::encode(link.href, rules.encoding))
            resolved = ScopeRules::makeNSURLFromStringRelativeToStrUrl(escapeBytes(*bytes), base);
        if (!resolved) {
            Log::line(1, QStringLiteral("Tarvelin can not make a valid url from\n%1").arg(link.href));
            return false;
        }
        Log::line(2, QStringLiteral("Have translated unicode to: %1").arg(resolved->absoluteString()));
    }
    if (Log::enabled(3))
        Log::line(3,
            QStringLiteral("urlToAdd is %1, made from %2 and %3")
                .arg(resolved->absoluteString(), link.href, base.text()));

    // Done before the ignore test, so the ignore list sees the address that will be filed.
    link.url = rules.scope.dealWithUpADirectory(*resolved);
    if (rules.scope.shouldBeIgnored(link.url.absoluteString()))
        return false;
    // Most URLs decode to themselves: one text then serves both (and is freed once, by the
    // thread that files the link).
    const QString& absolute = link.url.absoluteString();
    if (UrlStrings::displaysAsWritten(absolute)) {
        link.decoded = absolute;
    } else {
        link.decoded = UrlStrings::decodedURLString(link.url, UrlStrings::PasswordDisplay::Shown);
        // Looks redundant, but QString shares its data on assignment: the equal copy is released
        // and both fields then use one text.
        if (link.decoded == absolute)
            link.decoded = absolute;
    }
    // This and the next line read the link as written, so they must come before href is emptied.
    link.mailtoEtc = ScopeRules::isMailtoEtc(link.href);
    link.namesXml = AsciiText::containsIgnoringCase(link.href, QLatin1StringView(".xml"));
    link.href = QString();

    // A session id is cut by the scan's own cutter when the link is filed.
    if (rules.lookup.ignoreSessid && link.decoded.contains(rules.lookup.sessidParam))
        return true;
    link.internalKey = keyUnlessDecoded(link.decoded, true, rules.lookup);
    // Without query trimming both keys are the same, so one is reused.
    link.externalKey = rules.lookup.trimQuery ? keyUnlessDecoded(link.decoded, false, rules.lookup) : link.internalKey;
    // Kept with the link because a hash is only comparable with others made from the same seed.
    link.seed = FlatUrlIndex::currentSeed();
    const QStringView internalKey = link.keyFor(true).text;
    const QStringView externalKey = link.keyFor(false).text;
    link.internalHash = FlatUrlIndex::hashOf(internalKey, link.seed);
    // The two keys differ only by a trimmed query, which changes the length, so equal lengths mean
    // equal texts and one hash serves both.
    link.externalHash
        = externalKey.size() == internalKey.size() ? link.internalHash : FlatUrlIndex::hashOf(externalKey, link.seed);
    // Set last, once keys, seed and hashes are complete; the session id path above returns without
    // it.
    link.keyed = true;
    return true;
}
