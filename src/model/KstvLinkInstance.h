#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

class KstvUrl;
struct ModelSettings;

/// One link on one page: joins the record of the page that carries it (the parent) to the record
/// of the linked resource (the target), and keeps what the link said about itself.
///
/// Texts follow the record's convention: a null QString is absent. The ends are plain pointers;
/// the scan's store keeps occurrences and records alive together.
class KstvLinkInstance final {
public:
    KstvLinkInstance() = default;
    KstvLinkInstance(const KstvLinkInstance&) = delete;
    KstvLinkInstance& operator=(const KstvLinkInstance&) = delete;

    /// Sets the flags of the words "nofollow", "noreferrer", "noopener", "author" and "alternate"
    /// found in `rel` (ignoring case; a flag once set stays set) and stores the text.
    void setRel(const QString& rel);
    /// The rel attribute; null when absent.
    QString getRel() const;
    /// An absent or empty text keeps the old value.
    void setTargetAttr(const QString& target);
    QString getTargetAttr() const;
    void setHreflang(const QString& hreflang);
    QString getHreflang() const;

    void setLinkText(const QString& text) { m_linkText = text; }
    QString linkText() const { return m_linkText; }
    void setParent(KstvUrl* page) { m_parent = page; }
    KstvUrl* parent() const { return m_parent; }
    void setTarget(KstvUrl* resource) { m_target = resource; }
    KstvUrl* target() const { return m_target; }
    /// Edge style of the visualisation.
    void setConnectionType(const QString& type);
    QString connectionType() const;
    /// Edge colour name of the visualisation.
    void setConnectionColour(const QString& colour);
    QString connectionColour() const;

    void setNf(bool on) { setFlag(Nofollow, on); }
    bool nf() const { return hasFlag(Nofollow); }
    void setNr(bool on) { setFlag(Noreferrer, on); }
    bool nr() const { return hasFlag(Noreferrer); }
    void setNop(bool on) { setFlag(Noopener, on); }
    bool nop() const { return hasFlag(Noopener); }
    void setAu(bool on) { setFlag(Author, on); }
    bool au() const { return hasFlag(Author); }
    void setAlt(bool on) { setFlag(Alternate, on); }
    bool alt() const { return hasFlag(Alternate); }

    /// YES for an empty text; otherwise whether the status, link URL, on-page URL, redirect
    /// target or link text contains it, ignoring case.
    bool contains(const QString& text, const ModelSettings& display) const;

    // Values read through the other end; each answers "" or 0 when that end is absent.

    QString getStatus(const ModelSettings& display) const;
    QString getTimestamp() const;
    QString getLinkUrl() const;
    QString getRedir() const;
    int getRedirectCount() const;
    double getTargetsize() const;
    /// "Internal" or "External".
    QString getTargetInternal() const;
    QString getOnPageUrl() const;
    QString getOnPageTitle() const;
    int getDistance() const;
    bool getNofollow() const { return nf(); }
    bool getNoreferrer() const { return nr(); }
    bool getNoopener() const { return nop(); }
    bool getAuthor() const { return au(); }
    bool getAlternate() const { return alt(); }

    /// The sort value of a column key ("status", "nofollow", "linkText"...); invalid for a key
    /// without one.
    QVariant getSortValueByName(const QString& key, const ModelSettings& display) const;

private:
    enum Flag : std::uint8_t { Nofollow = 1, Noreferrer = 2, Noopener = 4, Author = 8, Alternate = 16 };

    // Most links carry none of these, so they live apart from the millions of occurrences of a
    // scan; only the visualisation styles edges. The rel flags live here too: only a rel sets
    // them, and a link with a rel has these anyway.
    struct Attributes {
        QString rel;
        QString targetAttr;
        QString hreflang;
        QString connectionType;
        QString connectionColour;
        std::uint8_t flags = 0;
    };

    Attributes& attributes();
    bool hasFlag(Flag flag) const { return m_attributes && (m_attributes->flags & flag) != 0; }
    void setFlag(Flag flag, bool on)
    {
        if (on)
            attributes().flags |= flag;
        else if (m_attributes)
            m_attributes->flags &= std::uint8_t(~flag);
    }

    QString m_linkText;
    KstvUrl* m_parent = nullptr;
    KstvUrl* m_target = nullptr;
    std::unique_ptr<Attributes> m_attributes;
};
