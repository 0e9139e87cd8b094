#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

/// The rows of the insecure-content outline without any widget: each insecure-content entry of an
/// https scan ("type", "url" and the offending URLs in "array") is a top-level row, and each of
/// its offending URLs a row under it.
class InsecureContentRows {
public:
    /// The column of the page or offending URL.
    static inline const QString urlColumn = QStringLiteral("linkurl");
    /// The column that explains what is insecure about the entry.
    static inline const QString commentColumn = QStringLiteral("comment");

    /// A row of the outline: an entry, or one offending URL of an entry.
    struct Item {
        enum class Kind { Entry, Url };
        Kind kind = Kind::Entry;
        QVariantMap entry;
        QString url;

        static Item ofEntry(const QVariantMap& entry) { return { Kind::Entry, entry, {} }; }
        static Item ofUrl(const QString& url) { return { Kind::Url, {}, url }; }
    };

    /// What an entry of `type` means (localised); empty for a type the crawl does not record.
    static QString explanation(int type);
    /// The offending URLs of an entry; none when it has no "array".
    static QStringList offendingUrls(const QVariantMap& entry);
    /// The text of a row's cell in the column `identifier`; empty for any other column.
    static QString cellText(const Item& item, const QString& identifier);
    /// What Copy puts on the clipboard for the selected rows: only a selection of exactly one row
    /// copies anything, a URL row its URL and an entry its page URL.
    static QString copyText(const QList<Item>& selected);
};
