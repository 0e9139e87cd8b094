#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class CredentialStore;
class Defaults;

/// One site's settings dictionary: the values of a new site, the ids, the fallbacks a stored
/// value gets when it is missing or out of range, and the passwords that never stay in it.
class KstvSiteSettings {
public:
    /// A new site's settings, every key whose new-site value is known, without `id`,
    /// `startingUrl`, `folder`, `status` and `dateStamp`. Values taken from user defaults are
    /// read now; `language` is the spelling language's display name.
    static QVariantMap blankSettings(const Defaults& defaults, const QString& language);

    /// A site id for now ("%Y%m%d-%H%M%S", local time). Ids handed out by this process never
    /// repeat: a second id in the same second takes the next second nobody holds, and so does
    /// an id `isTaken` answers true for.
    static QString newSiteId(const std::function<bool(const QString&)>& isTaken = {});
    /// As `newSiteId`, from a given moment (for tests and imports).
    static QString newSiteIdAt(const QDateTime& moment, const std::function<bool(const QString&)>& isTaken = {});

    /// The `id` of a site when it is a non-empty text, else "".
    static QString idOf(const QVariantMap& site);
    /// Whether a text has the form of a site id: eight digits, "-", six digits, then the digits
    /// an import adds. Ids become parts of file names, so a file's id must have this form.
    static bool isSiteIdForm(const QString& id);

    /// The password keys a site may hold in the credential store.
    static QStringList passwordKeys();
    /// Moves every password held in plain text into the store under `siteId` and removes the
    /// keys from the dictionary; answers whether the dictionary changed. An empty plain value is
    /// just dropped; a value the store did not take (or without a site id) stays.
    static bool movePlainPasswords(QVariantMap& site, const QString& siteId, CredentialStore& store);

    /// Diagnostics before a dictionary is stored: logs the keys whose values are of a type a
    /// property list cannot hold (never the values). Changes nothing.
    static void checkOutObjectsInDictionary(const QVariantMap& dictionary);
    static void checkOutObjectsInArray(const QVariantList& array);

    /// The whole-number value of a stored number or numeric text ("200000" -> 200000).
    static qint64 integerOf(const QVariant& value);

    /// Fallbacks on load.
    static qint64 linksLimitOnLoad(const QVariant& stored);
    /// `levelsLimit` and `occurrencesLimit`.
    static qint64 smallLimitOnLoad(const QVariant& stored);
    static QString timeoutOnLoad(const QVariant& stored);

    /// A stored rule text split at commas, pieces trimmed, empty pieces dropped.
    static QStringList ruleListFromText(const QVariant& stored);
    /// Every text trimmed of white space and line ends, empty ones left out, order kept.
    static QStringList trimEachItemInArray(const QStringList& texts);

    /// A file-name stem made from a URL: each of 22 punctuation characters becomes "-". The stem
    /// never exceeds `maximumStemBytes` bytes of UTF-8, so an extension of up to 15 bytes still
    /// fits the 255-byte name limit; a longer one is cut and ends in a short hash of the whole.
    static QString filenameFromURL(const QString& url);
    static constexpr int maximumStemBytes = 240;

    /// The schedule line of the sites list ("", the weekday, or "monthly, day %@").
    static QString scheduleForFile(const QVariantMap& site);
};
