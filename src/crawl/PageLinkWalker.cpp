#include "crawl/PageLinkWalker.h"

#include "crawl/CrawlQueries.h"
#include "crawl/PageProcessingHost.h"
#include "crawl/ScanState.h"
#include "seo/SeoEngineService.h"
#include "model/KstvUrl.h"
#include "model/UrlStrings.h"
#include "parse/KstvParser.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/TextCodec.h"
#include "sites/ScanSettings.h"

namespace {

QString textOf(const Url& url) { return UrlStrings::decodedURLString(url, UrlStrings::PasswordDisplay::Shown); }

bool schemeIs(const Url& url, const char* scheme)
{
    return url.schemeView().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

/// Bytes of a link in the page's own encoding, escaped where a URL may not hold them.
QString escapeBytes(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QString escaped;
    escaped.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value > 0x20 && value < 0x7f && value != '"' && value != '<' && value != '>' && value != '\\' && value != '^'
            && value != '`' && value != '{' && value != '|' && value != '}') {
            escaped.append(QLatin1Char(byte));
            continue;
        }
        escaped.append(u'%');
        escaped.append(QLatin1Char(hex[value >> 4]));
        escaped.append(QLatin1Char(hex[value & 0xf]));
    }
    return escaped;
}

} // namespace

PageSettings PageSettings::read(const PageProcessingHost& host)
{
    PageSettings settings;
    static_cast<ScanSettings&>(settings) = host.settings();
    settings.lookup = host.lookupOptions();
    settings.filing = ScanLinkStore::filingRules(settings, settings.lookup);
    return settings;
}

PageLinkWalker::PageLinkWalker(PageProcessingHost& host, const PageSettings& settings)
    : m_host(host)
    , m_settings(settings)
{
}

void PageLinkWalker::walk(KstvUrl& page, KstvParser& parser, const ScopeRules::PageBase& base, std::optional<QString> href)
{
    m_mixedEntry = -1;
    m_httpEntry = -1;
    while (href) {
        walkOne(page, parser, base, *href);
        Log::line(3, QStringLiteral("getting next href"));
        href = parser.getNextHref();
    }
}

bool PageLinkWalker::settleWithoutRequest(KstvUrl& record, const Url& url, const ScopeRules& scope, bool robotsBlacklisting)
{
    bool settled = false;
    if (scope.isCheckBlacklisted(url.absoluteString())) {
        record.setStatus(localised(QStringLiteral("Not checked")));
        record.setIsBlacklisted(true);
        settled = true;
    }
    if (robotsBlacklisting) {
        if (scope.robotsDisallow(url)) {
            record.setStatus(localised(QStringLiteral("Disallowed by robots.txt")));
            record.setIsBlacklisted(true);
            settled = true;
        }
    } else if (schemeIs(url, "ftp")) {
        record.setStatus(localised(QStringLiteral("Not checked")));
        settled = true;
    }
    return settled;
}

void PageLinkWalker::addRecord(PageProcessingHost& host, KstvUrl* record, bool settled)
{
    // Counting before the append (or counting a record the links limit refused) would let the
    // done count drift from the collection it is compared with at the end of the scan.
    const std::int64_t before = host.collectionSize();
    host.add(record);
    if (settled && host.collectionSize() > before)
        host.incNumberDone(record);
}

void PageLinkWalker::addMissingLinkUrl(KstvUrl& page, KstvParser& parser, const QString& text, const QString& href)
{
    ScanLinkStore& store = m_host.links();
    KstvUrl* record = store.createRecord();
    store.addOccurrence(&page, record, text, parser.getRel(), parser.getTargetAttr(), parser.getHreflang());
    record->setDistanceFromHome(page.getDistanceFromHome() + 1);
    record->setStatus(localised(QStringLiteral("missing link url")));
    record->setIsInternal(true);
    store.setLinkUrl(*record, href.isEmpty() ? QStringLiteral("empty quotes") : QStringLiteral("#"), false, m_settings.lookup);
    addRecord(m_host, record, true);
}

void PageLinkWalker::noteInsecure(int type, qsizetype& entryIndex, const KstvUrl& page, const QString& url)
{
    QList<QVariantMap>& list = m_host.scanState().insecureList;
    if (entryIndex >= 0 && entryIndex < list.size()) {
        QVariantMap& entry = list[entryIndex];
        QStringList offenders = entry.value(QStringLiteral("array")).toStringList();
        offenders.append(url);
        entry.insert(QStringLiteral("array"), offenders);
        return;
    }
    entryIndex = list.size();
    list.append(QVariantMap { { QStringLiteral("type"), type }, { QStringLiteral("url"), page.getActualLinkUrl() },
        { QStringLiteral("array"), QStringList { url } } });
}

void PageLinkWalker::walkOne(KstvUrl& page, KstvParser& parser, const ScopeRules::PageBase& base, const QString& href)
{
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("starting loop with %1").arg(href));
    const QString text = parser.getLinkText();

    QString link = href;
    if (href == QLatin1String("./"))
        link = base.text();
    else if (href.size() > 2 && href.startsWith(QLatin1String("./")))
        link = href.mid(2);

    if (link.isEmpty() || link == QLatin1String("#")) {
        if (m_settings.hashIsBad)
            addMissingLinkUrl(page, parser, text, link);
        return;
    }
    if (link.startsWith(u'#'))
        return;

    const ScopeRules& scope = m_host.scope();
    std::optional<Url> resolved = scope.resolveLink(link, base);
    if (!resolved) {
        // Last resort: the link's characters in the scan's own encoding, escaped.
        const TextEncoding encoding = m_host.queries().getDetectedEncoding();
        if (const std::optional<QByteArray> bytes = TextCodec::encode(link, encoding))
            resolved = ScopeRules::makeNSURLFromStringRelativeToStrUrl(escapeBytes(*bytes), base);
        if (!resolved) {
            Log::line(1, QStringLiteral("Tarvelin can not make a valid url from\n%1").arg(link));
            return;
        }
        Log::line(2, QStringLiteral("Have translated unicode to: %1").arg(resolved->absoluteString()));
    }
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("urlToAdd is %1, made from %2 and %3").arg(resolved->absoluteString(), link, base.text()));

    const Url url = scope.dealWithUpADirectory(*resolved);
    bool internal = scope.isInternal(url);
    if (scope.shouldBeIgnored(url.absoluteString()))
        return;

    const QString decoded = textOf(url);
    ScanState& state = m_host.scanState();
    const ScanLinkStore::FiledLink filed = m_host.links().fileLink(page,
        { decoded, internal, text, parser.getRel(), parser.getTargetAttr(), parser.getHreflang() }, m_settings.filing,
        [&](bool& newInternal) {
            if (page.isStartingPoint() && (state.plainTextMode || link.contains(QLatin1String(".xml"), Qt::CaseInsensitive))) {
                // A URL list or a sitemap index names the sites to scan: every host listed is the site's.
                m_host.scope().addToDomainsList(url.host());
                newInternal = true;
            }
            internal = newInternal;
            return !ScopeRules::isMailtoEtc(link) && (newInternal || !m_settings.sitemapOnly);
        });
    if (filed.filed != ScanLinkStore::Filed::Created)
        return;
    KstvUrl* record = filed.record;

    const bool settled = settleWithoutRequest(*record, url, m_host.scope(), m_settings.robotsBlacklisting);

    if (state.scanningHttpsSite) {
        const bool http = schemeIs(url, "http");
        if (http && text.contains(QLatin1String("[linked file]"))) {
            page.setHasMixedContent(true);
            m_host.seoEngine().incMixedContent();
            Log::line(0, QStringLiteral("setting mixed content - %1 appears on %2").arg(url.absoluteString(), page.getActualLinkUrl()));
            noteInsecure(1, m_mixedEntry, page, url.absoluteString());
        }
        if (internal) {
            const bool httpLink = m_host.isLinkHttpOnHttpsSite(url.absoluteString(), page.getActualLinkUrl());
            if (m_settings.httpIsExternal) {
                if (httpLink)
                    noteInsecure(0, m_httpEntry, page, url.absoluteString());
                if (http)
                    record->setIsInternal(false);
            }
        }
    }
    Log::line(3, QStringLiteral("finished setting (b) adding"));
    addRecord(m_host, record, settled);
}
