/*
 * Creates settings dictionaries and site ids, and turns stored values that may be missing, out of
 * range or of another type into usable ones. blankSettings fills a new site from KstvSiteKeys and
 * the defaults but gives it no id; newSiteId issues ids one at a time under a mutex. The limit,
 * timeout and schedule readers go through integerOf, so text and numbers are judged alike.
 * movePlainPasswords needs the site's id to file what it takes out.
 */
#include "sites/KstvSiteSettings.h"

#include "platform/CredentialStore.h"
#include "platform/Dates.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteKeys.h"

#include <QCryptographicHash>
#include <QMutex>

namespace {

// Shared by all id requests in the process and guarded by idMutex; it starts invalid, which
// newSiteIdAt reads as nothing issued yet.
QDateTime& lastIssuedMoment()
{
    static QDateTime moment;
    return moment;
}

QMutex& idMutex()
{
    static QMutex mutex;
    return mutex;
}

// Compares exact type ids without converting, so a QStringList or a float is reported even though
// Qt could convert either to a listed type.
bool isPropertyListValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QDateTime:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isStorable(const QVariant& value)
{
    return isPropertyListValue(value) || value.metaType().id() == QMetaType::QByteArray;
}

// A byte array fails only the first test and is logged once; other foreign types fail both and are
// logged twice.
void checkOutValue(const QString& key, const QVariant& value)
{
    if (!isPropertyListValue(value))
        Log::line(0, QStringLiteral("*** object for %1 is a %2").arg(key, QString::fromLatin1(value.typeName())));
    if (!isStorable(value))
        Log::line(0,
            QStringLiteral("*** object for %1 is a %2 and doesn't conform to protocol!")
                .arg(key, QString::fromLatin1(value.typeName())));
}

}

// The types matter as much as the values: thread count and timeout are text, and each rule list is
// one text that ruleListFromText can split. Password keys are not put in.
QVariantMap KstvSiteSettings::blankSettings(const Defaults& defaults, const QString& language)
{
    QVariantMap site;
    site.insert(QStringLiteral("name"), QString());
    for (const char* list : KstvSiteKeys::ruleLists)
        site.insert(QString::fromLatin1(list), QString());
    site.insert(QStringLiteral("sitemapRules"), QVariantList());

    site.insert(QStringLiteral("numberOfThreads"), QStringLiteral("12"));
    site.insert(QStringLiteral("timeout"), QStringLiteral("30"));
    site.insert(QStringLiteral("delay"), 0.0);
    site.insert(QStringLiteral("maxRPM"), qint64(2000));
    site.insert(QStringLiteral("limitRPM"), false);
    site.insert(QStringLiteral("linksLimit"), defaults.integer(QStringLiteral("linksLimit")));
    site.insert(QStringLiteral("levelsLimit"), defaults.integer(QStringLiteral("levelsLimit")));
    site.insert(QStringLiteral("occurrencesLimit"), defaults.integer(QStringLiteral("occurrencesLimit")));
    site.insert(QStringLiteral("limitOccurrences"), defaults.boolean(QStringLiteral("limitOccurrences")));

    // Switches a new site holds; the rest (trimQuery, singlePage...) stay missing and read as off.
    for (const char* off : { "loadImages", "linkedFiles", "wordpressUrls", "formActions", "blacklistCheckContent",
             "blacklistByRobotsTxt", "runJS", "parsePDFs", "countKeywords", "checkSpelling", "checkGrammar",
             "TarvelinAttemptAuthentication", "handleCookies", "securityToken", "trustInvalidCert", "ignoreSessid",
             "ftpusestls", "onFinishAlert", "onFinishOpen", "onFinishSaveSummary", "onFinishSendEmail",
             "onFinishSendiMessage", "onFinishSaveSitemap", "onFinishFTPSitemap", "onFinishSaveBadLinks",
             "onFinishSaveSEO", "dontDisplayArchiveDialog", "convertArchivedPages" })
        site.insert(QString::fromLatin1(off), false);
    site.insert(QStringLiteral("checkImages"), true);
    site.insert(QStringLiteral("shouldIgnoreSlash"), true);
    site.insert(QStringLiteral("ignoreSubdomain"), defaults.boolean(QStringLiteral("ignoreSubdomainLegacy")));

    // Texts a new site holds; the orphan port, local file and file blacklist stay missing.
    for (const auto& entry : KstvSiteKeys::texts) {
        const QString key = QString::fromLatin1(entry.key);
        if (key == QLatin1String("orphanftpport") || key == QLatin1String("orphanlocalStartingFile"))
            continue;
        site.insert(key, QString::fromLatin1(entry.fallback));
    }
    site.insert(QStringLiteral("orphanblacklist"), QString());
    site.insert(QStringLiteral("sitemapsavedirectory"), QString());
    site.insert(QStringLiteral("sitemapsavefilename"), QString());
    site.insert(QStringLiteral("archiveDirectory"), QString());
    site.insert(QStringLiteral("scheduleCalendarIntervalWeekday"), QStringLiteral("Monday"));
    site.insert(QStringLiteral("scheduleCalendarIntervalMatrix"), qint64(0));
    site.insert(QStringLiteral("summaryReportFormat"), qint64(0));
    site.insert(QStringLiteral("reportType"), qint64(1));
    site.insert(QStringLiteral("language"), language);
    return site;
}

QString KstvSiteSettings::newSiteId(const std::function<bool(const QString&)>& isTaken)
{
    return newSiteIdAt(QDateTime::currentDateTime(), isTaken);
}

// Issues moments in rising order. If 10:00:05 was the last and a call comes at 10:00:05.9, the
// candidate is cut to 10:00:05, is not later than the last, and becomes 10:00:06; a clock set back
// is handled the same way. isTaken runs while the mutex is held, so it must not ask for another
// id, which would deadlock, and it must answer false in the end or the loop never stops.
QString KstvSiteSettings::newSiteIdAt(const QDateTime& moment, const std::function<bool(const QString&)>& isTaken)
{
    QMutexLocker lock(&idMutex());
    QDateTime candidate = moment.toLocalTime();
    candidate.setTime(QTime(candidate.time().hour(), candidate.time().minute(), candidate.time().second()));
    QDateTime& last = lastIssuedMoment();
    if (last.isValid() && candidate <= last)
        candidate = last.addSecs(1);
    while (isTaken && isTaken(Dates::siteId(candidate)))
        candidate = candidate.addSecs(1);
    last = candidate;
    return Dates::siteId(candidate);
}

QString KstvSiteSettings::idOf(const QVariantMap& site)
{
    const QVariant id = site.value(QStringLiteral("id"));
    if (id.metaType().id() != QMetaType::QString)
        return {};
    return id.toString();
}

// Checks the shape only: eight digits, a hyphen, then six or more digits. 99999999-999999 passes
// though it is no date.
bool KstvSiteSettings::isSiteIdForm(const QString& id)
{
    if (id.size() < 15 || id.at(8) != QLatin1Char('-'))
        return false;
    for (int index = 0; index < id.size(); ++index) {
        const QChar character = id.at(index);
        if (index != 8 && (character < QLatin1Char('0') || character > QLatin1Char('9')))
            return false;
    }
    return true;
}

QStringList KstvSiteSettings::passwordKeys() { return KstvSiteKeys::passwordKeys(); }

// Each key is handled on its own, so one refusal does not stop the others. An empty value is
// removed without a store call; without a site id, a non-empty one stays. The result says whether
// the dictionary changed, so true can come back with a password still inside.
bool KstvSiteSettings::movePlainPasswords(QVariantMap& site, const QString& siteId, CredentialStore& store)
{
    bool changed = false;
    for (const QString& key : passwordKeys()) {
        const auto found = site.constFind(key);
        if (found == site.constEnd())
            continue;
        const QString secret = found->toString();
        // A value the store refused (a locked keyring) stays until a later move succeeds.
        if (!secret.isEmpty() && (siteId.isEmpty() || !store.setPassword(siteId, key, secret).ok()))
            continue;
        site.remove(key);
        changed = true;
    }
    return changed;
}

// Logs foreign types and changes nothing. It looks one level deep: list elements and map entries
// are tested, but a list inside a list passes by its type alone.
void KstvSiteSettings::checkOutObjectsInDictionary(const QVariantMap& dictionary)
{
    for (auto entry = dictionary.constBegin(); entry != dictionary.constEnd(); ++entry) {
        checkOutValue(entry.key(), entry.value());
        if (entry.value().metaType().id() == QMetaType::QVariantList) {
            for (const QVariant& element : entry.value().toList())
                checkOutValue(entry.key(), element);
        } else if (entry.value().metaType().id() == QMetaType::QVariantMap) {
            const QVariantMap inner = entry.value().toMap();
            for (auto innerEntry = inner.constBegin(); innerEntry != inner.constEnd(); ++innerEntry)
                checkOutValue(innerEntry.key(), innerEntry.value());
        }
    }
}

void KstvSiteSettings::checkOutObjectsInArray(const QVariantList& array)
{
    for (const QVariant& element : array) {
        if (!isPropertyListValue(element))
            Log::line(0, QStringLiteral("*** object is a %1").arg(QString::fromLatin1(element.typeName())));
    }
}

// Fractions are cut toward zero, so 2.9 gives 2 and -0.5 gives 0.
qint64 KstvSiteSettings::integerOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return KstvSettingsForm::leadingInteger(value.toString());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Only NaN differs from itself. The two bounds below stay just inside the qint64 range of
        // about 9.22e18, because converting a double beyond it is undefined in C++.
        if (number != number)
            return 0;
        if (number >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (number <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(number);
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value.toLongLong();
    }
}

// A missing value and a bad one end differently: nothing stored gives 200000, while -1 or 7000000
// gives the ceiling of 6000000. Zero is kept.
qint64 KstvSiteSettings::linksLimitOnLoad(const QVariant& stored)
{
    if (!stored.isValid())
        return 200000;
    const qint64 value = integerOf(stored);
    if (value > 6000000 || value < 0)
        return 6000000;
    return value;
}

// A negative value falls back to 100 like a missing one; zero is kept, and no upper bound applies
// here.
qint64 KstvSiteSettings::smallLimitOnLoad(const QVariant& stored)
{
    if (!stored.isValid())
        return 100;
    const qint64 value = integerOf(stored);
    return value < 0 ? 100 : value;
}

// The number serves only the test, and the stored value comes back as text: 45.5 gives "45.5",
// while 0.5 counts as 0 and gives "30".
QString KstvSiteSettings::timeoutOnLoad(const QVariant& stored)
{
    if (!stored.isValid() || integerOf(stored) < 1)
        return QStringLiteral("30");
    return stored.toString();
}

// The comma always separates, so a rule cannot contain one; "a, ,b" gives a and b.
QStringList KstvSiteSettings::ruleListFromText(const QVariant& stored)
{
    const QString text = stored.toString();
    if (text.isEmpty())
        return {};
    return trimEachItemInArray(text.split(QLatin1Char(',')));
}

QStringList KstvSiteSettings::trimEachItemInArray(const QStringList& texts)
{
    QStringList trimmed;
    for (const QString& text : texts) {
        const QString piece = text.trimmed();
        if (!piece.isEmpty())
            trimmed << piece;
    }
    return trimmed;
}

// Puts a hyphen for each listed character, so example.com/a?b becomes example-com-a-b. The length
// limit counts UTF-8 bytes, not characters.
QString KstvSiteSettings::filenameFromURL(const QString& url)
{
    static const QString replaced = QStringLiteral("/\\ :.@?#&*{}$!+`|='\"<>");
    QString stem = url;
    for (QChar& character : stem) {
        if (replaced.contains(character))
            character = QLatin1Char('-');
    }
    if (stem.toUtf8().size() <= maximumStemBytes)
        return stem;

    // Long URLs differ mostly in their tails (queries), so the hash of the whole keeps two such
    // stems apart after the cut.
    const QString hash
        = QString::fromLatin1(QCryptographicHash::hash(stem.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    // Leaves space for the hyphen and the 16 hash digits; a limit of 200, for example, would keep
    // at most 183 bytes of the stem.
    const int room = maximumStemBytes - 1 - int(hash.size());
    QString kept;
    int bytes = 0;
    for (qsizetype index = 0; index < stem.size();) {
        // A surrogate pair is measured and copied as one unit, so the cut cannot split it.
        const qsizetype width = (stem.at(index).isHighSurrogate() && index + 1 < stem.size()) ? 2 : 1;
        const int size = int(QStringView(stem).mid(index, width).toUtf8().size());
        if (bytes + size > room)
            break;
        kept += QStringView(stem).mid(index, width);
        bytes += size;
        index += width;
    }
    return kept + QLatin1Char('-') + hash;
}

// Mode 1 answers the weekday as stored, untranslated. Mode 2 with day 15 gives "monthly, day 15"
// in English; a translation must keep the %@ mark for the day to appear. Mode 0, which a blank
// site holds, gives no text.
QString KstvSiteSettings::scheduleForFile(const QVariantMap& site)
{
    const QVariant matrix = site.value(QStringLiteral("scheduleCalendarIntervalMatrix"));
    if (!matrix.isValid())
        return {};
    switch (integerOf(matrix)) {
    case 1:
        return site.value(QStringLiteral("scheduleCalendarIntervalWeekday")).toString();
    case 2:
        return localised(QStringLiteral("monthly, day %@"))
            .replace(QLatin1String("%@"), site.value(QStringLiteral("scheduleCalendarIntervalDay")).toString());
    default:
        return {};
    }
}
