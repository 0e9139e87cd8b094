#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class KstvUrl;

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

    void setNf(bool on) { m_nf = on; }
    bool nf() const { return m_nf; }
    void setNr(bool on) { m_nr = on; }
    bool nr() const { return m_nr; }
    void setNop(bool on) { m_nop = on; }
    bool nop() const { return m_nop; }
    void setAu(bool on) { m_au = on; }
    bool au() const { return m_au; }
    void setAlt(bool on) { m_alt = on; }
    bool alt() const { return m_alt; }

    /// YES for an empty text; otherwise whether the status, link URL, on-page URL, redirect
    /// target or link text contains it, ignoring case.
    bool contains(const QString& text) const;

    // Values read through the other end; each answers "" or 0 when that end is absent.

    QString getStatus() const;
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
    bool getNofollow() const { return m_nf; }
    bool getNoreferrer() const { return m_nr; }
    bool getNoopener() const { return m_nop; }
    bool getAuthor() const { return m_au; }
    bool getAlternate() const { return m_alt; }

    /// The sort value of a column key ("status", "nofollow", "linkText"...); invalid for a key
    /// without one.
    QVariant getSortValueByName(const QString& key) const;

private:
    // Most links carry none of these, so they live apart from the millions of occurrences of a
    // scan; only the visualisation styles edges.
    struct Attributes {
        QString rel;
        QString targetAttr;
        QString hreflang;
        QString connectionType;
        QString connectionColour;
    };

    Attributes& attributes();

    QString m_linkText;
    KstvUrl* m_parent = nullptr;
    KstvUrl* m_target = nullptr;
    std::unique_ptr<Attributes> m_attributes;
    bool m_nf : 1 = false;
    bool m_nr : 1 = false;
    bool m_nop : 1 = false;
    bool m_au : 1 = false;
    bool m_alt : 1 = false;
};
