/*
 * Creates the records and occurrences of a scan inside the store's arenas and links them into a
 * graph that is dropped as a whole.
 */
#include "model/KstvScanStore.h"

KstvUrl* KstvScanStore::createUrl() { return &m_urls.emplaceBack(); }

KstvUrl* KstvScanStore::createPlainUrl() { return &m_urls.emplaceBack(KstvUrl::Bare::Record); }

KstvLinkInstance* KstvScanStore::createInstance() { return &m_instances.emplaceBack(); }

KstvLinkInstance* KstvScanStore::addInstance(KstvUrl* parent, KstvUrl* target, const QString& linkText,
    const QString& rel, const QString& targetAttr, const QString& hreflang)
{
    KstvLinkInstance* occurrence = createInstance();
    occurrence->setParent(parent);
    occurrence->setTarget(target);
    occurrence->setLinkText(linkText);
    if (!rel.isEmpty())
        occurrence->setRel(rel);
    if (!targetAttr.isEmpty())
        occurrence->setTargetAttr(targetAttr);
    if (!hreflang.isEmpty())
        occurrence->setHreflang(hreflang);
    // Either end may be null: the occurrence then joins only the other end's list. A page linking
    // to itself gets it in both.
    if (target)
        target->addInboundInstance(occurrence, &m_lists);
    if (parent)
        parent->addOutboundInstance(occurrence, &m_lists);
    return occurrence;
}

void KstvScanStore::clear()
{
    // Occurrences first: nothing reads through their pointers while the records go.
    m_instances.clear();
    m_urls.clear();
    // Goes after the records, whose lists use these buffers.
    m_lists.clear();
    // Replacing the token expires the old generation; the new one covers records created next.
    m_generation = std::make_shared<const int>(0);
}
