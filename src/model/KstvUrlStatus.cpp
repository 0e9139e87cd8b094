// Status text, redirect table and the status categories of a URL record.

#include "model/CommonFunctions.h"
#include "model/KstvTextPool.h"
#include "model/KstvUrl.h"
#include "model/KstvUrlRules.h"
#include "model/ModelSettings.h"
#include "platform/Log.h"
#include "platform/UrlError.h"

// The combined text is built when the status or the table changes, never while it is read, so
// the export and spelling threads that read records never write to them.
void KstvUrl::refreshShownStatus()
{
    // Without redirect data there is no combined text to keep; getStatus() then answers the final
    // status alone.
    if (!m_redirect)
        return;
    // A final "404 not found" whose first hop noted "301 moved" is stored as "404 not found < 301
    // moved". The two-argument arg() fills both places in one pass, so a "%2" inside the final
    // status is left as it stands.
    if (m_statusKind == UrlStatus::Kind::None || m_redirect->table.isEmpty())
        m_redirect->shownStatus = QString();
    else
        m_redirect->shownStatus = QStringLiteral("%1 < %2").arg(getFinalStatus(), getInitialStatus());
}

void KstvUrl::setStatus(const UrlStatus& status)
{
    // A status of kind None changes nothing, so a record that has a status cannot lose it here;
    // the kind Cleared does pass and replaces it.
    if (status.kind() == UrlStatus::Kind::None)
        return;
    m_statusKind = status.kind();
    m_statusCode = std::int16_t(status.code());
    m_statusDetail = status.detail();
    // Runs after the three fields are set, because the combined text is built from them.
    refreshShownStatus();
}

UrlStatus KstvUrl::status() const { return UrlStatus::fromParts(m_statusKind, m_statusCode, m_statusDetail); }

// Tests the same conditions under which refreshShownStatus() builds a text, plus the display
// preference. When it answers true, m_redirect is not null and shownStatus is current, which is
// why callers use both without checking.
bool KstvUrl::showsRedirectChain(const ModelSettings& display) const
{
    return m_statusKind != UrlStatus::Kind::None && m_redirect && !m_redirect->table.isEmpty()
        && !display.dontReportRedirects;
}

QString KstvUrl::getStatus(const ModelSettings& display) const
{
    if (m_statusKind == UrlStatus::Kind::None)
        return QStringLiteral("");
    if (showsRedirectChain(display))
        return m_redirect->shownStatus;
    return getFinalStatus();
}

bool KstvUrl::hasShownStatus(const ModelSettings& display) const
{
    return showsRedirectChain(display) || !status().isEmpty();
}

int KstvUrl::shownThreeCharacterValue(const ModelSettings& display) const
{
    if (showsRedirectChain(display)) {
        // Only a stored text shorter than three characters lets " < " into the first three.
        const QString stored = getFinalStatus();
        // A stored "ok" with a first hop of "301 moved" shows as "ok < 301 moved", so the first
        // three characters are "ok " and must be read from the shown text. A stored "404 not
        // found" gives 404 either way.
        if (stored.size() < 3)
            return CommonFunctions::statusThreeCharacterValue(m_redirect->shownStatus);
    }
    return status().threeCharacterValue();
}

QString KstvUrl::getInitialStatus() const
{
    if (m_statusKind == UrlStatus::Kind::None)
        return QStringLiteral("");
    // The first hop holds the status the chain began with. Without hops, the initial and the final
    // status are the same.
    if (m_redirect && !m_redirect->table.isEmpty()) {
        const QString& first = m_redirect->table.first().status;
        return first.isNull() ? QStringLiteral("") : first;
    }
    return getFinalStatus();
}

void KstvUrl::addRedirWithStatusReason(const QString& target, const QString& status, std::int32_t reason)
{
    addRedirWithStatusReason(target, status, reason, KstvUrlRules());
}

void KstvUrl::addRedirWithStatusReason(
    const QString& target, const QString& status, std::int32_t reason, const KstvUrlRules& rules)
{
    // A null target leaves the record as it was, including the target and slash flag of an earlier
    // redirect.
    if (target.isNull())
        return;
    QString stored = target;
    // The flag describes the newest redirect only, so it is reset before each one; the hop
    // appended below keeps its own copy.
    m_hasHadRedirSlashTrimmed = false;
    // At most one slash goes: "dir//" becomes "dir/", and the flag records that something was cut.
    if (rules.ignoreSlash && stored.endsWith(QLatin1Char('/'))) {
        stored.chop(1);
        m_hasHadRedirSlashTrimmed = true;
    }
    RedirectData& data = redirect();
    data.target = stored;
    setActualLinkUrl();
    if (status.isNull()) {
        Log::line(0, QStringLiteral("** addRedir: has a nil object. Redirection was not added"));
        return;
    }
    data.table.append(
        KstvRedirectHop { stored, bool(m_hasHadRedirSlashTrimmed), KstvTextPool::intern(status), reason });
    data.hasTable = true;
    // The combined text names the first hop only, so a second or third hop leaves its right-hand
    // part unchanged.
    refreshShownStatus();
}

// Adds to the hops already there and leaves the target and the slash flag alone, unlike
// setRedirTable(), which replaces the table and takes both from the last hop. An empty list still
// marks the table as present, so hasRedirTable() can be true while getRedirectCount() is 0.
void KstvUrl::addRedirsFromArray(const QList<KstvRedirectHop>& hops)
{
    RedirectData& data = redirect();
    data.table.append(hops);
    data.hasTable = true;
    refreshShownStatus();
}

void KstvUrl::addRedirsFromArray(const QVariantList& hops)
{
    addRedirsFromArray(KstvRedirectHop::fromVariantList(hops));
}

void KstvUrl::clearRedir()
{
    if (!m_redirect)
        return;
    // The actual URL keeps naming the old target until the link URL or a redirect is set again.
    if (m_actualSource == ActualSource::Redirect) {
        // Copied before the target is dropped below. The redirect data itself must outlive this
        // call, since it now holds the old name.
        m_redirect->staleActual = m_redirect->target;
        m_actualSource = ActualSource::Stale;
    }
    m_redirect->target = QString();
    m_redirect->table.clear();
    m_redirect->hasTable = false;
    m_redirect->shownStatus = QString();
}

bool KstvUrl::hasRedirTable() const { return m_redirect && m_redirect->hasTable; }

QList<KstvRedirectHop> KstvUrl::getRedirTable() const
{
    return m_redirect ? m_redirect->table : QList<KstvRedirectHop>();
}

void KstvUrl::setRedirTable(const QList<KstvRedirectHop>& hops)
{
    // An empty list keeps the present table; emptying it is left to clearRedir().
    if (hops.isEmpty())
        return;
    RedirectData& data = redirect();
    data.table = hops;
    data.hasTable = true;
    // The last hop's URL is taken as it is, with no slash cut here, because the hop carries its
    // own flag for that.
    data.target = hops.last().url;
    m_hasHadRedirSlashTrimmed = hops.last().hasHadRedirSlashTrimmed;
    refreshShownStatus();
}

void KstvUrl::setRedirTable(const QVariantList& hops) { setRedirTable(KstvRedirectHop::fromVariantList(hops)); }

int KstvUrl::getRedirectCount() const { return m_redirect ? int(m_redirect->table.size()) : 0; }

bool KstvUrl::lastRedirectWasMeta() const
{
    if (!m_redirect || m_redirect->table.isEmpty())
        return false;
    // Only the last hop decides; a meta refresh earlier in the chain does not count.
    const std::int32_t reason = m_redirect->table.last().reason;
    return reason == KstvRedirectHop::MetaRefresh || reason == KstvRedirectHop::RefreshHeader;
}

// The shown status begins with the stored one, so its first value is the stored one's whatever
// the display; the stored kind alone decides only while the shown status is the stored one.

bool KstvUrl::isGoodLink() const
{
    // First values 4, 5 and 0 are not good; 0 is what texts such as "Not checked" give.
    switch (status().firstValue()) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
        return true;
    default:
        return false;
    }
}

// Not the opposite of isGoodLink(): a 301 has the first value 3 and so answers true to both.
bool KstvUrl::isErrorPage() const
{
    // "Not checked" and "Disallowed by robots.txt" begin with no digit, chain or not.
    return status().firstValue() > 2;
}

namespace {

// Matches the status that UrlStatus::fromText() makes from this text. Code and detail must both
// agree, so the same code with another description is not meant.
bool isDirectoryError(const UrlStatus& status)
{
    return status.kind() == UrlStatus::Kind::TransportError && status.code() == UrlError::FileIsDirectory
        && status.detail() == QLatin1String("file is directory");
}

}

// By its code, true for first values 1 and 2, a shown value of 999, and, without a chain, for an
// empty, unchecked or robots-disallowed status and the directory error. A plain 404 answers false.
bool KstvUrl::shouldBeMemberOfBadCollection(const ModelSettings& display) const
{
    const UrlStatus stored = status();
    const bool chain = showsRedirectChain(display);
    if (!chain && stored.isEmpty())
        return true;
    const int first = stored.firstValue();
    if (first == 2)
        return true;
    if (shownThreeCharacterValue(display) == 999)
        return true;
    // The kind describes the whole shown text only when there is no chain. A "Not checked" record
    // that shows a chain skips this switch and ends at the last line with first value 0, so it
    // answers false.
    if (!chain) {
        switch (stored.kind()) {
        case UrlStatus::Kind::ViewerReference:
        case UrlStatus::Kind::FileDoesntExist:
            return false;
        case UrlStatus::Kind::NotChecked:
        case UrlStatus::Kind::DisallowedByRobots:
            return true;
        default:
            if (isDirectoryError(stored))
                return true;
            break;
        }
    }
    return first == 1;
}

bool KstvUrl::isExempt(const ModelSettings& display) const
{
    // A shown chain is never exempt, whatever the stored kind, so the same record can become
    // exempt when dontReportRedirects is set.
    if (showsRedirectChain(display))
        return false;
    switch (m_statusKind) {
    case UrlStatus::Kind::ViewerReference:
    case UrlStatus::Kind::NotChecked:
    case UrlStatus::Kind::DisallowedByRobots:
    case UrlStatus::Kind::MissingLinkUrl:
        return true;
    default:
        return false;
    }
}

bool KstvUrl::shouldBeMemberOfDubiusCollection(const ModelSettings& display) const
{
    // Membership follows the colour worked out for the record, so a display preference that alters
    // the colour can alter the membership too.
    return CommonFunctions::getColourForKstvUrl(*this, display) == 2;
}
