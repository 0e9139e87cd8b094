#pragma once

#include "platform/Percent.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class KstvUrl;

/// The object that made a URL record and answers for the scan as a whole: the lookup the record
/// registers in, the slash and query rules, the site's settings, questions about other records
/// and the diagnostic trace.
///
/// Only the lookup registration must be implemented; every other operation answers NO, 0 or
/// nothing and does nothing unless an owner overrides it, so the visualisation and the page tools
/// implement just what they use. Every call is made on the main thread. The owner outlives the
/// records it made.
class KstvUrlOwner {
public:
    virtual ~KstvUrlOwner();

    /// Makes `record` findable under `key`, its normalised link URL.
    virtual void addToLookupWithKey(KstvUrl* record, const QString& key) = 0;

    // Questions asked by the record's own operations.

    /// Whether one trailing "/" of link URLs and redirect targets is cut.
    virtual bool shouldIgnoreSlash() const { return false; }
    /// The other records listed as possible duplicates of `record`, without it.
    virtual QList<KstvUrl*> getDuplicatesForKstvUrl([[maybe_unused]] KstvUrl* record) { return {}; }
    /// Title text to the records with that title.
    virtual QHash<QString, QList<KstvUrl*>> getDuplicateTitles([[maybe_unused]] KstvUrl* record) { return {}; }
    /// Meta description text to the records with that description.
    virtual QHash<QString, QList<KstvUrl*>> getDuplicateDescriptions([[maybe_unused]] KstvUrl* record) { return {}; }
    /// The number of recorded redirects that end at `url`; nothing when none does.
    virtual std::optional<int> getNnumberOfRedirectsTo([[maybe_unused]] const QString& url) { return std::nullopt; }
    /// The session-id query parameter's name followed by "=".
    virtual QString getSessidParam() const { return {}; }
    virtual bool startingPointWasXML() const { return false; }
    /// The characters left unescaped when a link text is percent-encoded as a last resort; no
    /// answer skips those attempts.
    virtual std::optional<Percent::CharacterSet> qbURLPathAllowedCharacterSet() const { return std::nullopt; }

    // Questions asked by the fetch callbacks. How a request ends is reported to the scheduler
    // that started it, not here.

    virtual bool stopPressed() const { return false; }
    /// A single recheck outside the scan's requests changed the record's status.
    virtual void statusHasChangedFordO([[maybe_unused]] KstvUrl* record) { }
    virtual bool shouldArchive() const { return false; }
    virtual void archivePage([[maybe_unused]] KstvUrl* record) { }
    /// Whether the page is a soft 404 (the owner then sets the record's status).
    virtual bool performSoft404CheckOnThisUrl([[maybe_unused]] KstvUrl* record) { return false; }
    virtual bool shouldCacheData() const { return false; }
    /// The text encoding bodies and escapes are decoded with; 0 when none is known.
    virtual std::uint64_t getDetectedEncoding() const { return 0; }
    virtual bool shouldTrim() const { return false; }
    virtual void resetDomain([[maybe_unused]] KstvUrl* record) { }
    virtual bool redirectUrlIsExternalOfUrl(
        [[maybe_unused]] const QString& target, [[maybe_unused]] const QString& linkUrl)
    {
        return false;
    }
    virtual bool getAuthentication() const { return false; }
    virtual QString getAuthenticationUserName() const { return {}; }
    virtual QString getAuthenticationPassword() const { return {}; }
    virtual bool getTrustInvalidCertificate() const { return false; }
    /// Never receives a password.
    virtual void addStringToDiagnosticTrace([[maybe_unused]] const QString& line) { }
    virtual void sendHTMLStringToDiagnostic([[maybe_unused]] const QString& html) { }
    /// The starting URL's response as received: status line and header fields.
    virtual void sendResponseToDiagnostic([[maybe_unused]] const QString& response) { }
    /// Whether robots.txt, as far as the scan has read it, keeps `url` from being requested.
    virtual bool robotsDisallows([[maybe_unused]] const QString& url) const { return false; }
    virtual bool shouldLoadImages() const { return false; }
    virtual bool shouldParsePDFs() const { return false; }
    /// Pauses the scan.
    virtual void stop([[maybe_unused]] KstvUrl* record) { }
};
