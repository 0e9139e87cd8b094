/*
 * Describes one link through the two records it joins: the target it leads to and the parent page
 * it stands on. Status, URLs, sizes and distance are read from those records at each call, so they
 * follow later changes there, and a null record gives an empty text or 0. Attributes such as rel
 * and hreflang are held in a separate object made on first need, with their texts passed through
 * `KstvTextPool`. Searching and sorting are built on these getters.
 */
#include "model/KstvLinkInstance.h"

#include "model/KstvTextPool.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"

#include <QHash>

#include <functional>

// Makes the attribute object on first use, so setters call this. Getters test `m_attributes`
// themselves, so that reading a link without attributes allocates nothing.
KstvLinkInstance::Attributes& KstvLinkInstance::attributes()
{
    if (!m_attributes)
        m_attributes = std::make_unique<Attributes>();
    return *m_attributes;
}

void KstvLinkInstance::setRel(const QString& rel)
{
    // Each word is looked for anywhere in the text, ignoring case, so one rel such as "NoFollow
    // noopener" sets two flags.
    std::uint8_t found = 0;
    if (rel.contains(QLatin1String("nofollow"), Qt::CaseInsensitive))
        found |= Nofollow;
    if (rel.contains(QLatin1String("noreferrer"), Qt::CaseInsensitive))
        found |= Noreferrer;
    if (rel.contains(QLatin1String("noopener"), Qt::CaseInsensitive))
        found |= Noopener;
    if (rel.contains(QLatin1String("author"), Qt::CaseInsensitive))
        found |= Author;
    if (rel.contains(QLatin1String("alternate"), Qt::CaseInsensitive))
        found |= Alternate;
    // A null rel sets no flags, so a link without attributes needs no object for it. An empty but
    // non-null rel does go on and creates one.
    if (rel.isNull() && !m_attributes)
        return;
    Attributes& kept = attributes();
    // Flags add up while the text is replaced: "nofollow" followed by "noopener" leaves both flags
    // set, but only "noopener" as the text.
    kept.flags |= found;
    kept.rel = KstvTextPool::intern(rel);
}

QString KstvLinkInstance::getRel() const { return m_attributes ? m_attributes->rel : QString(); }

void KstvLinkInstance::setTargetAttr(const QString& target)
{
    // An empty target is ignored, so it neither creates the attribute object nor clears a value
    // set earlier.
    if (!target.isEmpty())
        attributes().targetAttr = KstvTextPool::intern(target);
}

QString KstvLinkInstance::getTargetAttr() const
{
    // Answers an empty, non-null string whether the whole object or only this attribute is
    // missing; `getRel` answers a null string when there is no object.
    if (!m_attributes || m_attributes->targetAttr.isNull())
        return QStringLiteral("");
    return m_attributes->targetAttr;
}

void KstvLinkInstance::setHreflang(const QString& hreflang)
{
    // Follows the rule of `setTargetAttr`: empty input changes nothing.
    if (!hreflang.isEmpty())
        attributes().hreflang = KstvTextPool::intern(hreflang);
}

QString KstvLinkInstance::getHreflang() const
{
    if (!m_attributes || m_attributes->hreflang.isNull())
        return QStringLiteral("");
    return m_attributes->hreflang;
}

void KstvLinkInstance::setConnectionType(const QString& type)
{
    // Stores without a test, so even an empty type creates the attribute object and replaces the
    // earlier value.
    attributes().connectionType = KstvTextPool::intern(type);
}

QString KstvLinkInstance::connectionType() const { return m_attributes ? m_attributes->connectionType : QString(); }

void KstvLinkInstance::setConnectionColour(const QString& colour)
{
    attributes().connectionColour = KstvTextPool::intern(colour);
}

QString KstvLinkInstance::connectionColour() const { return m_attributes ? m_attributes->connectionColour : QString(); }

bool KstvLinkInstance::contains(const QString& text, const ModelSettings& display) const
{
    // An empty search matches each link, even one with neither target nor parent. For other texts
    // a missing record yields "", which cannot match, so such a link can still be found by its
    // link text.
    if (text.isEmpty())
        return true;
    return getStatus(display).contains(text, Qt::CaseInsensitive) || getLinkUrl().contains(text, Qt::CaseInsensitive)
        || getOnPageUrl().contains(text, Qt::CaseInsensitive) || getRedir().contains(text, Qt::CaseInsensitive)
        || m_linkText.contains(text, Qt::CaseInsensitive);
}

QString KstvLinkInstance::getStatus(const ModelSettings& display) const
{
    return m_target ? m_target->getStatus(display) : QStringLiteral("");
}

QString KstvLinkInstance::getTimestamp() const
{
    // A missing target and a target whose timestamp text is null both end up as a non-null "".
    const QString text = m_target ? m_target->getTimestampText() : QString();
    return text.isNull() ? QStringLiteral("") : text;
}

QString KstvLinkInstance::getLinkUrl() const { return m_target ? m_target->getLinkUrl() : QStringLiteral(""); }

QString KstvLinkInstance::getRedir() const { return m_target ? m_target->getRedir() : QStringLiteral(""); }

int KstvLinkInstance::getRedirectCount() const { return m_target ? m_target->getRedirectCount() : 0; }

double KstvLinkInstance::getTargetsize() const { return m_target ? m_target->getFilesize() : 0; }

QString KstvLinkInstance::getTargetInternal() const
{
    // There are three answers: a link without a target is neither "Internal" nor "External" but
    // empty.
    if (!m_target)
        return QStringLiteral("");
    return m_target->isInternal() ? QStringLiteral("Internal") : QStringLiteral("External");
}

// Takes the parent's actual URL, while `getLinkUrl` takes the target's link URL.
QString KstvLinkInstance::getOnPageUrl() const { return m_parent ? m_parent->getActualLinkUrl() : QStringLiteral(""); }

QString KstvLinkInstance::getOnPageTitle() const
{
    return m_parent ? m_parent->getLinkPageTitle() : QStringLiteral("");
}

// The distance is that of the page holding the link, not of the target.
int KstvLinkInstance::getDistance() const { return m_parent ? m_parent->getDistance() : 0; }

QVariant KstvLinkInstance::getSortValueByName(const QString& key, const ModelSettings& display) const
{
    // Handled apart from the table because the status text depends on `display`, which the
    // accessors are not given.
    if (key == QLatin1String("status"))
        return QVariant(getStatus(display));
    using Accessor = std::function<QVariant(const KstvLinkInstance&)>;
    // Built once, on the first call that gets here, and shared by all links. Each accessor keeps
    // its getter's own type, so counts and sizes compare as numbers (9 before 10) and not as text.
    // A key added here must match the column key exactly, letter case included.
    static const QHash<QString, Accessor> accessors {
        { QStringLiteral("timestamp"), [](const KstvLinkInstance& o) { return QVariant(o.getTimestamp()); } },
        { QStringLiteral("linkUrl"), [](const KstvLinkInstance& o) { return QVariant(o.getLinkUrl()); } },
        { QStringLiteral("redir"), [](const KstvLinkInstance& o) { return QVariant(o.getRedir()); } },
        { QStringLiteral("redirectCount"), [](const KstvLinkInstance& o) { return QVariant(o.getRedirectCount()); } },
        { QStringLiteral("targetsize"), [](const KstvLinkInstance& o) { return QVariant(o.getTargetsize()); } },
        { QStringLiteral("targetInternal"), [](const KstvLinkInstance& o) { return QVariant(o.getTargetInternal()); } },
        { QStringLiteral("onPageUrl"), [](const KstvLinkInstance& o) { return QVariant(o.getOnPageUrl()); } },
        { QStringLiteral("onPageTitle"), [](const KstvLinkInstance& o) { return QVariant(o.getOnPageTitle()); } },
        { QStringLiteral("distance"), [](const KstvLinkInstance& o) { return QVariant(o.getDistance()); } },
        { QStringLiteral("nofollow"), [](const KstvLinkInstance& o) { return QVariant(o.getNofollow()); } },
        { QStringLiteral("noreferrer"), [](const KstvLinkInstance& o) { return QVariant(o.getNoreferrer()); } },
        { QStringLiteral("noopener"), [](const KstvLinkInstance& o) { return QVariant(o.getNoopener()); } },
        { QStringLiteral("author"), [](const KstvLinkInstance& o) { return QVariant(o.getAuthor()); } },
        { QStringLiteral("alternate"), [](const KstvLinkInstance& o) { return QVariant(o.getAlternate()); } },
        { QStringLiteral("linkText"), [](const KstvLinkInstance& o) { return QVariant(o.linkText()); } },
        { QStringLiteral("rel"), [](const KstvLinkInstance& o) { return QVariant(o.getRel()); } },
        { QStringLiteral("targetAttr"), [](const KstvLinkInstance& o) { return QVariant(o.getTargetAttr()); } },
        { QStringLiteral("hreflang"), [](const KstvLinkInstance& o) { return QVariant(o.getHreflang()); } },
    };
    const auto it = accessors.constFind(key);
    // A key outside the table, such as "connectionType", gives an invalid QVariant and not an
    // empty text.
    if (it == accessors.constEnd())
        return QVariant();
    return (*it)(*this);
}
