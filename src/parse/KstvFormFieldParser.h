#pragma once

#include "parse/TextDecoder.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

/// Reads a login page for the fields a login POST must carry: every input tag with its name,
/// value and hidden mark, and the action of the page's form. One pass over the bytes, like the
/// page parser; no document tree.
class KstvFormFieldParser {
public:
    /// Reads bytes already at hand. `pageUrl` is the URL they came from (see `loginPostUrl`);
    /// null for empty data.
    static std::unique_ptr<KstvFormFieldParser> initWithData(const QByteArray& data, const QString& pageUrl);

    /// One dictionary per input tag, in page order: "name" and "value" (texts) when the tag had
    /// them, "hidden" (true) when the word hidden occurs in the tag.
    const QVariantList& getCollection() const { return m_collection; }
    /// The action of the last form whose action was not empty; none when no form had one.
    std::optional<QString> getFormAction() const { return m_formAction; }
    /// The page URL the fields were read from.
    const QString& pageUrl() const { return m_pageUrl; }

    /// Where the login POST goes: the form action (percent escapes removed) resolved against
    /// `configuredUrl`, but only when that lies on the login page's own scheme, host and port;
    /// otherwise, and when there is no action, `configuredUrl` itself (a line is logged when an
    /// action is refused), so a page can never send the site's password to another server or
    /// from https to plain http.
    QString loginPostUrl(const QString& configuredUrl) const;

    /// Whether two URLs share scheme, host and port (default ports filled in).
    static bool isSameOrigin(const QString& first, const QString& second);

    KstvFormFieldParser(const KstvFormFieldParser&) = delete;
    KstvFormFieldParser& operator=(const KstvFormFieldParser&) = delete;

private:
    KstvFormFieldParser(const QByteArray& data, const QString& pageUrl);
    void parse();
    void addNameToCollection(const char* buffer, qsizetype length);
    void addValueToCollection(const char* buffer, qsizetype length);
    void addHiddenToCollection();
    void underlineData();

    QByteArray m_data;
    QString m_pageUrl;
    TextDecoder m_decoder;
    QVariantList m_collection;
    QVariantMap m_currentDictionary;
    std::optional<QString> m_formAction;
};
