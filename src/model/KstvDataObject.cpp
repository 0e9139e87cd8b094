/*
 * Gives table rows their default behaviour: each search matches, fields are empty or 0, and keys
 * are sorted by kind. Sorting asks the virtual `keyIsNumber` first and then reads the matching
 * virtual field getter, so a subclass can change the key set, the values or both. The static tests
 * hold the base's own key lists.
 */
#include "model/KstvDataObject.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>

KstvDataObject::~KstvDataObject() = default;

bool KstvDataObject::contains(const QString&) const { return true; }

QString KstvDataObject::getFieldByName(const QString&, const ModelSettings&) const { return QString(); }

double KstvDataObject::getFieldAsNumberByName(const QString&) const { return 0; }

QVariant KstvDataObject::getSortValueByName(const QString& key, const ModelSettings& display) const
{
    // The test depends on the key and not on the value, so a numeric key gives a double even where
    // the field is unknown and reads 0.
    if (keyIsNumber(key))
        return QVariant(getFieldAsNumberByName(key));
    return QVariant(getFieldByName(key, display));
}

bool KstvDataObject::keyIsNumber(const QString& key) const { return isNumber(key); }

bool KstvDataObject::keyIsDate(const QString& key) const { return isDate(key); }

// The array size must equal the number of entries: a missing entry would leave an empty view at
// the end, and an empty key would then count as numeric.
bool KstvDataObject::isNumber(const QString& key)
{
    // The spellings ("ocurrences", "redirectCount") are the stored column keys and must match
    // exactly, letter case included.
    static constexpr std::array<QLatin1StringView, 23> numberKeys {
        QLatin1StringView("distance"),
        QLatin1StringView("distancefromhome"),
        QLatin1StringView("responsetime"),
        QLatin1StringView("loadtime"),
        QLatin1StringView("filesize"),
        QLatin1StringView("filesizecompressed"),
        QLatin1StringView("imageqty"),
        QLatin1StringView("imageweight"),
        QLatin1StringView("totalocurrences"),
        QLatin1StringView("ocurrencesinarchive"),
        QLatin1StringView("validatorwarnings"),
        QLatin1StringView("validatorerrors"),
        QLatin1StringView("linkcount"),
        QLatin1StringView("onpagecount"),
        QLatin1StringView("wordcount"),
        QLatin1StringView("redirectCount"),
        QLatin1StringView("internal"),
        QLatin1StringView("titlelength"),
        QLatin1StringView("descriptionlength"),
        QLatin1StringView("internallinkcount"),
        QLatin1StringView("externallinkcount"),
        QLatin1StringView("numberOfRedirectsToHere"),
        QLatin1StringView("possibleduplicates"),
    };
    return std::any_of(
        numberKeys.begin(), numberKeys.end(), [&key](QLatin1StringView candidate) { return key == candidate; });
}

bool KstvDataObject::isDate(const QString& key)
{
    // Neither spelling is among the number keys, so the base sorts dates by their display text.
    return key == QLatin1StringView("timeStamp") || key == QLatin1StringView("timestamp");
}
