/*
 * Answers whether a link already has a record, by reducing its text to a normalised key and
 * looking that up in a hash index of record pointers. addToLookupWithKey stores the key as given,
 * so a record is found only if it was stored under the text that the normalisation yields. The
 * index is made by the first successful store; until then lookups answer null. Redirect counts,
 * links by page and pages read are kept in separate containers that share only clear().
 */
#include "crawl/CrawlLookup.h"

#include "model/KstvUrl.h"
#include "platform/Log.h"

void CrawlLookup::clear()
{
    // Frees the index but not the records it points to, and makes exists() false again.
    m_lookup.reset();
    m_redirects.clear();
    m_byPage.clear();
    m_pagesRead.clear();
}

bool CrawlLookup::addToLookupWithKey(KstvUrl* record, const QString& key)
{
    if (!record || key.isEmpty())
        return false;
    if (!m_lookup)
        m_lookup.emplace();
    return m_lookup->insertOrAssign(key, record);
}

KstvUrl* CrawlLookup::find(QStringView key) const { return m_lookup ? m_lookup->find(key) : nullptr; }

KstvUrl* CrawlLookup::lcurlForUrl(const QString& key) const { return find(key); }

QString CrawlLookup::keyFor(const QString& text, bool internal, const Options& options)
{
    QString scratch;
    const QStringView key = keyViewFor(text, internal, options, scratch);
    // A filled scratch is the whole key, so it is returned as it is; otherwise the key is a head
    // of the text, and one of equal length is the text itself.
    if (!scratch.isEmpty())
        return scratch;
    if (key.size() == text.size())
        return text;
    return key.toString();
}

QStringView CrawlLookup::keyViewFor(const QString& text, bool internal, const Options& options, QString& scratch)
{
    // One pass over the characters finds everything the key drops; every link of a scan comes
    // through here, and a text that needs none of it is the key as it is, so the common link
    // costs no copy.
    const qsizetype size = text.size();
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    const bool mayFold = size >= 6 && !(chars[0] == u'f' && chars[1] == u'i' && chars[2] == u'l' && chars[3] == u'e');
    qsizetype fold = -1;
    qsizetype hash = -1;
    qsizetype query = -1;
    bool keepsFragment = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        // Letters, the commonest characters of a URL, all sort after the three marks.
        if (c > u'?')
            continue;
        if (c == u'/') {
            if (fold < 0 && mayFold && i + 2 < size && chars[i + 1] == u'/' && chars[i + 2] == u'/')
                fold = i;
        } else if (c == u'#') {
            if (hash < 0)
                hash = i;
            // Checked at each "#", not just the first, so one "#!" or "#/" anywhere keeps
            // everything from the first "#" on.
            if (i + 1 < size && (chars[i + 1] == u'!' || chars[i + 1] == u'/'))
                keepsFragment = true;
        } else if (c == u'?' && query < 0) {
            query = i;
        }
    }

    qsizetype end = size;
    if (hash >= 0 && !keepsFragment)
        end = hash;
    // A "?" inside a dropped fragment lies past the end already and is ignored. When a "#!"
    // fragment is kept, cutting at an earlier "?" removes that fragment too.
    if (internal && options.trimQuery && query >= 0 && query < end)
        end = query;
    if (options.ignoreSlash && end > 0 && chars[end - 1] == u'/')
        --end;
    QStringView key = QStringView(text).left(end);
    if (fold >= 0 && fold + 1 < end) {
        const QStringView whole(text);
        scratch.clear();
        scratch.reserve(end - 1);
        scratch.append(whole.left(fold));
        scratch.append(whole.mid(fold + 1, end - fold - 1));
        key = scratch;
    }
    // Links that differ only in their session id are one page, whichever id came first: a site
    // handing out a fresh id on every link would otherwise never end.
    if (options.ignoreSessid && options.removeSessionId && query >= 0 && key.contains(options.sessidParam)) {
        // The key may view scratch, so it is copied out before scratch is overwritten, and the
        // view is then set anew.
        scratch = options.removeSessionId(key.toString());
        key = scratch;
    }
    return key;
}

KstvUrl* CrawlLookup::weHaveThisOneAlready(
    const QString& text, const KstvUrl* ignore, bool internal, const Options& options) const
{
    if (text.isEmpty() || !m_lookup)
        return nullptr;
    // Must outlive the key, which may view its characters.
    QString scratch;
    const QStringView key = keyViewFor(text, internal, options, scratch);
    if (key.isEmpty())
        return nullptr;
    KstvUrl* found = find(key);
    if (found && found != ignore)
        return found;
    // With a record to disregard, the other scheme is tried only if that very record sits under
    // the key.
    if (!found && ignore)
        return nullptr;

    return options.ignoreScheme ? findOtherScheme(key, ignore, text) : nullptr;
}

KstvUrl* CrawlLookup::weHaveThisKeyAlready(const Key& key, const Options& options) const
{
    if (key.text.isEmpty() || !m_lookup)
        return nullptr;
    // The key is used as it stands, without normalising; a hash made ahead saves hashing it here.
    if (KstvUrl* found = key.hashed ? m_lookup->find(key.text, key.hash, key.seed) : m_lookup->find(key.text))
        return found;
    return options.ignoreScheme ? findOtherScheme(key.text, nullptr, QString()) : nullptr;
}

void CrawlLookup::prefetchInboundEnd(const Key& key) const
{
    if (!m_lookup || !key.hashed)
        return;
    if (const KstvUrl* likely = m_lookup->likelyValue(key.hash, key.seed))
        likely->prefetchInboundEnd();
}

KstvUrl* CrawlLookup::findOtherScheme(QStringView key, const KstvUrl* ignore, const QString& text) const
{
    if (key.size() < 8) {
        Log::line(1,
            QStringLiteral("** weHaveThisOneAlready: has been passed '%1' on %2")
                .arg(text.isNull() ? key.toString() : text, ignore ? ignore->getActualLinkUrl() : QString()));
        return nullptr;
    }
    QString swapped;
    if (key.startsWith(QLatin1String("http://")))
        swapped = QLatin1String("https://") + key.mid(7).toString();
    else if (key.startsWith(QLatin1String("https://")))
        swapped = QLatin1String("http://") + key.mid(8).toString();
    // Still empty when the key starts with neither lower-case web scheme.
    if (swapped.isEmpty())
        return nullptr;
    KstvUrl* other = find(swapped);
    if (!other || other == ignore)
        return nullptr;
    Log::line(2,
        QStringLiteral("ignoring %1 because 'consider http / https versions to be the same is switched on.")
            .arg(swapped));
    return other;
}

void CrawlLookup::addToRedirLookup(const QString& url)
{
    if (m_redirects.isEmpty())
        m_redirects.reserve(50);
    // A target not seen before starts at 0, so its first redirect makes the count 1.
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

void CrawlLookup::addLinkForPage(KstvLinkInstance* link, const QString& pageKey) { m_byPage[pageKey].append(link); }

bool CrawlLookup::claimPageRead(const QString& key)
{
    // An empty key is never recorded, so pages without a key are all let through.
    if (key.isEmpty())
        return true;
    const qsizetype before = m_pagesRead.size();
    m_pagesRead.insert(key);
    // The set grows only for a new key, which tells a first claim from a repeat.
    return m_pagesRead.size() > before;
}
