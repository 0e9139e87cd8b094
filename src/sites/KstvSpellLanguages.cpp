/*
 * Asks ICU for the name of a language identifier in the user's own language, and answers an empty
 * string whenever ICU fails or knows no name.
 */
#include "sites/KstvSpellLanguages.h"

#include <QLocale>

#include <unicode/uloc.h>

QString KstvSpellLanguages::displayName(const QString& identifier)
{
    const QByteArray id = identifier.toUtf8();
    QByteArray displayLocale = QLocale().name().toUtf8();
    if (displayLocale == "C")
        displayLocale = "en_US";
    // ICU answers the bare code for a language it cannot name.
    UErrorCode codeStatus = U_ZERO_ERROR;
    char code[32];
    const int32_t codeLength = uloc_getLanguage(id.constData(), code, 32, &codeStatus);
    UErrorCode languageStatus = U_ZERO_ERROR;
    UChar language[64];
    const int32_t languageLength
        = uloc_getDisplayLanguage(id.constData(), displayLocale.constData(), language, 64, &languageStatus);
    if (U_FAILURE(codeStatus) || U_FAILURE(languageStatus) || codeLength <= 0 || languageLength <= 0)
        return {};
    // For an unknown code such as "xx" ICU reports success and echoes "xx" as the language name,
    // so only this comparison turns it into "".
    if (QString::fromUtf16(reinterpret_cast<const char16_t*>(language), languageLength)
        == QString::fromLatin1(code, codeLength))
        return {};
    // Unlike the language name above, this one covers the region too: "en_US" gives "English
    // (United States)".
    UErrorCode status = U_ZERO_ERROR;
    UChar name[256];
    const int32_t length = uloc_getDisplayName(id.constData(), displayLocale.constData(), name, 256, &status);
    if (U_FAILURE(status) || length <= 0)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length);
}
