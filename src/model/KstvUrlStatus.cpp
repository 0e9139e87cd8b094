// Status text, redirect table and the status categories of a URL record.

#include "model/CommonFunctions.h"
#include "model/KstvTextPool.h"
#include "model/KstvUrl.h"
#include "model/KstvUrlRules.h"
#include "model/ModelSettings.h"
#include "platform/Localiser.h"
#include "platform/Log.h"

// The combined text is built when the status or the table changes, never while it is read, so
// the export and spelling threads that read records never write to them.
void KstvUrl::refreshShownStatus()
{
    if (!m_redirect)
        return;
    if (m_status.isNull() || m_redirect->table.isEmpty())
        m_redirect->shownStatus = QString();
    else
        m_redirect->shownStatus = QStringLiteral("%1 < %2").arg(m_status, getInitialStatus());
}

void KstvUrl::setStatus(const QString& text)
{
    if (text.isNull())
        return;
    // Millions of records share a few dozen status texts.
    m_status = KstvTextPool::intern(text);
    refreshShownStatus();
}

QString KstvUrl::getStatus() const
{
    if (m_status.isNull())
        return QStringLiteral("");
    const bool hasHops = m_redirect && !m_redirect->table.isEmpty();
    if (hasHops && !ModelSettings::current().dontReportRedirects)
        return m_redirect->shownStatus;
    return m_status;
}

QString KstvUrl::getInitialStatus() const
{
    if (m_status.isNull())
        return QStringLiteral("");
    if (m_redirect && !m_redirect->table.isEmpty()) {
        const QString& first = m_redirect->table.first().status;
        return first.isNull() ? QStringLiteral("") : first;
    }
    return m_status;
}

void KstvUrl::addRedirWithStatusReason(const QString& target, const QString& status, std::int32_t reason)
{
    addRedirWithStatusReason(target, status, reason, KstvUrlRules());
}

void KstvUrl::addRedirWithStatusReason(
    const QString& target, const QString& status, std::int32_t reason, const KstvUrlRules& rules)
{
    if (target.isNull())
        return;
    QString stored = target;
    m_hasHadRedirSlashTrimmed = false;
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
    refreshShownStatus();
}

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
    if (hops.isEmpty())
        return;
    RedirectData& data = redirect();
    data.table = hops;
    data.hasTable = true;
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
    const std::int32_t reason = m_redirect->table.last().reason;
    return reason == KstvRedirectHop::MetaRefresh || reason == KstvRedirectHop::RefreshHeader;
}

bool KstvUrl::isGoodLink() const
{
    const QString shown = getStatus();
    if (shown.isEmpty())
        return false;
    switch (CommonFunctions::statusFirstValue(shown)) {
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

bool KstvUrl::isErrorPage() const
{
    const QString shown = getStatus();
    if (shown.isEmpty() || shown == localised(QStringLiteral("Not checked"))
        || shown == localised(QStringLiteral("Disallowed by robots.txt")))
        return false;
    return CommonFunctions::statusFirstValue(shown) > 2;
}

bool KstvUrl::shouldBeMemberOfBadCollection() const
{
    const QString shown = getStatus();
    if (shown.isEmpty())
        return true;
    const int first = CommonFunctions::statusFirstValue(shown);
    if (first == 2)
        return true;
    if (CommonFunctions::statusThreeCharacterValue(shown) == 999)
        return true;
    if (shown == QLatin1String("ZEVO zref"))
        return false;
    if (shown == localised(QStringLiteral("Not checked"))
        || shown == localised(QStringLiteral("Disallowed by robots.txt"))
        || shown == QLatin1String("file is directory"))
        return true;
    if (shown == localised(QStringLiteral("file doesnt exist")))
        return false;
    return first == 1;
}

bool KstvUrl::isExempt() const
{
    const QString shown = getStatus();
    return shown == QLatin1String("ZEVO zref") || shown == localised(QStringLiteral("Not checked"))
        || shown == localised(QStringLiteral("Disallowed by robots.txt"))
        || shown == localised(QStringLiteral("missing link url"));
}

bool KstvUrl::shouldBeMemberOfDubiusCollection() const { return CommonFunctions::getColourForKstvUrl(*this) == 2; }
