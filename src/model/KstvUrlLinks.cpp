// The link occurrences of a URL record: links to it (inbound) and links on its page (outbound).

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "platform/Localiser.h"

// Keeps the two occurrence lists of a record and answers questions from them. Writing goes through
// the two add methods, which the array setters also use, and does nothing when the record has no
// instance lists or the occurrence is null. The readers work from the inbound list, where order
// matters: the first entry supplies the link text and the last one the latest page. Only pointers
// are stored and nothing here deletes an occurrence, so each must outlive its use in the lists.
void KstvUrl::addInboundInstance(KstvLinkInstance* occurrence, OccurrenceBuffers* buffers)
{
    if (!m_hasInstanceLists || !occurrence)
        return;
    m_inbound.append(occurrence, buffers);
}

// An occurrence without a target counts as external, so every accepted one raises exactly one of
// the two counters.
void KstvUrl::addOutboundInstance(KstvLinkInstance* occurrence, OccurrenceBuffers* buffers)
{
    if (!m_hasInstanceLists || !occurrence)
        return;
    m_outbound.append(occurrence, buffers);
    // Whatever was cached about the links no longer matches once the list has grown.
    dropLinkCaches();
    // Decided once, by the target as it is now; a target that later turns out external is not
    // recounted.
    if (occurrence->target() && occurrence->target()->isInternal())
        ++m_internalLinkCount;
    else
        ++m_externalLinkCount;
}

// The count is for additional links: with 10 held and 5 announced, room is made for 15.
void KstvUrl::reserveOutboundInstances(qsizetype count, OccurrenceBuffers* buffers)
{
    if (!m_hasInstanceLists || count <= 0)
        return;
    m_outbound.reserve(m_outbound.size() + count, buffers);
}

void KstvUrl::setInboundInstanceArray(const QList<KstvLinkInstance*>& occurrences)
{
    if (!m_hasInstanceLists)
        return;
    m_inbound.clear();
    m_inbound.reserve(occurrences.size());
    // Null entries are skipped by the add method, so the list can end up shorter than the array.
    for (KstvLinkInstance* occurrence : occurrences)
        addInboundInstance(occurrence);
}

void KstvUrl::setOutboundInstanceArray(const QList<KstvLinkInstance*>& occurrences)
{
    if (!m_hasInstanceLists)
        return;
    m_outbound.clear();
    m_outbound.reserve(occurrences.size());
    for (KstvLinkInstance* occurrence : occurrences)
        addOutboundInstance(occurrence);
}

// An index outside the list gives null, which the two methods below pass on as a null parent and
// an empty text.
KstvLinkInstance* KstvUrl::getInstanceAtIndex(qsizetype index) const
{
    if (index < 0 || index >= m_inbound.size())
        return nullptr;
    return m_inbound.at(index);
}

KstvUrl* KstvUrl::getParentOfInstanceAtIndex(qsizetype index) const
{
    const KstvLinkInstance* occurrence = getInstanceAtIndex(index);
    return occurrence ? occurrence->parent() : nullptr;
}

QString KstvUrl::getActualUrlOfInstanceAtIndex(qsizetype index) const
{
    const KstvUrl* parent = getParentOfInstanceAtIndex(index);
    return parent ? parent->getActualLinkUrl() : QStringLiteral("");
}

// A null link text is turned into an empty one, so callers never receive a null string.
QString KstvUrl::getLinkText() const
{
    if (m_inbound.isEmpty() || m_inbound.first()->linkText().isNull())
        return QStringLiteral("");
    return m_inbound.first()->linkText();
}

KstvUrl* KstvUrl::getLastOnPageUrl() const { return m_inbound.isEmpty() ? nullptr : m_inbound.last()->parent(); }

bool KstvUrl::isNofollow() const
{
    // Needed because all_of is true for an empty range, which would mark a record without inbound
    // links as nofollow.
    if (m_inbound.isEmpty())
        return false;
    return std::all_of(
        m_inbound.begin(), m_inbound.end(), [](const KstvLinkInstance* occurrence) { return occurrence->nf(); });
}

// Compares record pointers, not addresses, so another record with the same URL does not match.
bool KstvUrl::appearsOn(const KstvUrl* page) const
{
    return std::any_of(m_inbound.begin(), m_inbound.end(),
        [page](const KstvLinkInstance* occurrence) { return occurrence->parent() == page; });
}

// One occurrence names its page by title or address, depending on the settings; several give a
// count with a label.
QString KstvUrl::getOnPageUrl(const ModelSettings& display) const
{
    const qsizetype count = m_inbound.size();
    if (count == 0)
        return QStringLiteral("");
    if (count == 1) {
        const KstvUrl* parent = m_inbound.first()->parent();
        if (!parent)
            return QStringLiteral("");
        if (display.displayPageTitle)
            return parent->getLinkPageTitle();
        return parent->getActualLinkUrl();
    }
    const QString label = localised(QStringLiteral("instances over more than one page"));
    // The scan's limit let exactly one occurrence more than the limit in.
    if (m_occurrencesOverLimit)
        return QStringLiteral(">%1 %2").arg(std::int32_t(count - 1)).arg(label);
    return QStringLiteral("%1 %2").arg(std::int32_t(count)).arg(label);
}
