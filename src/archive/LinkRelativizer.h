#pragma once

#include "parse/TextDecoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

/// Rewrites one archived page so that the converted archive can be browsed from disc: links to
/// the scanned site become relative paths to the archive's files, image and link-element URLs
/// become absolute URLs on the live site, and a base URL is neutralised. One forward pass over the
/// bytes; comments, scripts and style sheets are copied unchanged, and so is everything that is
/// not a rewritten value.
class LinkRelativizer {
public:
    /// The rewritten page; none when the page is empty or has nothing to rewrite (no "href",
    /// "HREF", "frameset" or "FRAMESET" and no meta refresh), in which case the caller leaves it
    /// out of the converted archive. `domain` is the host of the scan's starting URL; `depth` the
    /// page's archive depth; `sessidParam` the session parameter with its "=" or empty.
    static std::optional<QByteArray> relativize(
        QByteArrayView page, const QString& domain, int depth, const QString& sessidParam = {});

    /// `link` without the session parameter `sessidParam` and its value.
    static QString removeSessionIdFrom(const QString& link, const QString& sessidParam);

    /// Bytes a value keeps for rewriting; a longer value is copied through as it stands.
    static constexpr qsizetype maximumValueBytes = 998;

private:
    enum class Tag { Other, A, Base, Link, Img, Frame };

    LinkRelativizer(QByteArrayView page, const QString& domain, int depth, const QString& sessidParam);

    void bigKahunaPass();
    qsizetype scanTag(qsizetype i);
    qsizetype scanValue(qsizetype i, Tag tag, bool srcset);
    void writeValue(QByteArrayView raw, const QString& decoded, const QString& replacement, bool quoted);

    QString processLinkUrl(const QString& value) const;
    QString processImgUrl(const QString& value) const;
    QString processImgSet(const QString& value) const;
    std::optional<QString> absolutizeUrl(const QString& value) const;
    QString localPath(QString path) const;

    QByteArrayView m_data;
    QString m_domain;
    int m_depth;
    QString m_sessidParam;
    QString m_baseUrl;
    TextDecoder m_decoder;
    QByteArray m_output;
};
