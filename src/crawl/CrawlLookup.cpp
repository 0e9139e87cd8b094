#include "crawl/CrawlLookup.h"

#include "model/KstvUrl.h"
#include "platform/Log.h"

void CrawlLookup::clear()
{
    m_lookup.reset();
    m_redirects.clear();
    m_byPage.clear();
}

bool CrawlLookup::addToLookupWithKey(KstvUrl* record, const QString& key)
{
    if (!record || key.isEmpty())
        return false;
    if (!m_lookup) {
        m_lookup.emplace();
        m_lookup->reserve(200000);
    }
    m_lookup->insert_or_assign(key, record);
    return true;
}

KstvUrl* CrawlLookup::find(QStringView key) const
{
    if (!m_lookup)
        return nullptr;
    const auto found = m_lookup->find(key);
    return found == m_lookup->end() ? nullptr : found->second;
}

KstvUrl* CrawlLookup::lcurlForUrl(const QString& key) const
{
    return find(key);
}

QString CrawlLookup::keyFor(const QString& text, bool internal, const Options& options)
{
    // One pass finds what the key drops; a text that needs none of it is the key as it is, so
    // the common link costs no copy.
    qsizetype end = text.size();
    qsizetype fold = -1;
    if (text.size() >= 6 && !text.startsWith(QLatin1String("file"))) {
        fold = text.indexOf(QLatin1String("///"));
    }
    const qsizetype hash = text.indexOf(u'#');
    if (hash >= 0 && !text.contains(QLatin1String("#!")) && !text.contains(QLatin1String("#/")))
        end = hash;
    if (internal && options.trimQuery) {
        const qsizetype query = QStringView(text).left(end).indexOf(u'?');
        if (query >= 0)
            end = query;
    }
    if (options.ignoreSlash && end > 0 && text[end - 1] == u'/')
        --end;
    if (fold >= 0 && fold + 1 < end)
        return text.left(fold) + text.mid(fold + 1, end - fold - 1);
    if (end == text.size())
        return text;
    return text.left(end);
}

KstvUrl* CrawlLookup::weHaveThisOneAlready(
    const QString& text, const KstvUrl* ignore, bool internal, const Options& options) const
{
    if (text.isEmpty() || !m_lookup)
        return nullptr;
    const QString key = keyFor(text, internal, options);
    if (key.isEmpty())
        return nullptr;
    KstvUrl* found = find(key);
    if (found && found != ignore)
        return found;
    if (!found && ignore)
        return nullptr;

    if (options.ignoreScheme) {
        if (key.size() < 8) {
            Log::line(1, QStringLiteral("** weHaveThisOneAlready: has been passed '%1' on %2")
                             .arg(text, ignore ? ignore->getActualLinkUrl() : QString()));
        } else {
            QString swapped;
            if (key.startsWith(QLatin1String("http://")))
                swapped = QStringLiteral("https://") + key.mid(7);
            else if (key.startsWith(QLatin1String("https://")))
                swapped = QStringLiteral("http://") + key.mid(8);
            if (!swapped.isEmpty()) {
                KstvUrl* other = find(swapped);
                if (other && other != ignore) {
                    Log::line(2, QStringLiteral("ignoring %1 because 'consider http / https versions to be the same is switched on.")
                                     .arg(swapped));
                    return other;
                }
            }
        }
    }
    if (options.ignoreSessid && options.removeSessionId && key.contains(options.sessidParam)) {
        const QString withoutId = options.removeSessionId(key);
        KstvUrl* other = find(withoutId);
        if (other && other != ignore) {
            Log::line(2, QStringLiteral("ignoring %1 because we found a match by removing the ?sid").arg(key));
            return other;
        }
    }
    return nullptr;
}

void CrawlLookup::addToRedirLookup(const QString& url)
{
    if (m_redirects.isEmpty())
        m_redirects.reserve(50);
    ++m_redirects[url];
}

std::optional<int> CrawlLookup::getNnumberOfRedirectsTo(const QString& url, bool wordpressUrls) const
{
    if (const auto it = m_redirects.constFind(url); it != m_redirects.cend())
        return *it;
    if (!wordpressUrls && url.endsWith(u'/')) {
        if (const auto it = m_redirects.constFind(url.chopped(1)); it != m_redirects.cend())
            return *it;
    }
    return std::nullopt;
}

void CrawlLookup::addLinkForPage(KstvLinkInstance* link, const QString& pageKey)
{
    m_byPage[pageKey].append(link);
}
