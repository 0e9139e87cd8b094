#pragma once

#include "parse/KstvParser.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

/// The links of a PDF document, handed out like a page parser's: the targets of its web-link
/// annotations in page order, each with the text under the link. No byte-level pass is made, so
/// every page-data answer is empty except the byte counts.
class KstvPDFParser : public KstvParser {
public:
    /// The parser, or null when no bytes were given. Bytes that are not a readable PDF give a
    /// parser without links.
    static std::unique_ptr<KstvPDFParser> initWithData(const QByteArray& data);

    /// The next link target; none at the end.
    std::optional<QString> getNextHref() override;
    /// The text under the link handed out last; empty before the first.
    QString getLinkText() override;
    /// The same as `getLinkText`.
    QString getData() { return getLinkText(); }

private:
    explicit KstvPDFParser(const QByteArray& data);

    QList<QUrl> m_linkCollection;
    QStringList m_linkTextCollection;
    qint32 m_posInLinkArray = 0;
};
