/*
 * Pairs the keys of a site dictionary with the names of the controls that edit them, in
 * compile-time tables grouped by the kind of value. A key and its control often differ
 * ("checkImages" is edited by "imgButton"), so a loop over a table needs no mapping of its own.
 * KstvSiteSettings reads some of the same tables: a blank site takes its rule lists and text
 * fallbacks from here, and passwordKeys decides which entries move from a dictionary to the
 * credential store.
 */
#pragma once

#include <QStringList>

#include <array>

/// Keys of a site settings dictionary and the form controls that show them. The tables drive
/// copying a site into the form and back, so a key and its control are named in one place.
namespace KstvSiteKeys {

// Carries no fallback, so it serves the passwords table as well as the checkboxes. The members are
// plain C strings, which lets the tables be constexpr; readers convert them with
// QString::fromLatin1, so the names must stay within Latin-1.
struct CheckboxKey {
    // Must match the stored dictionary in case too, since QVariantMap lookups are case-sensitive:
    // "ftpusestls" is the key, "ftpUsesTLS" only its control.
    const char* key;
    const char* control;
};

// The fallback has a second use: KstvSiteSettings::blankSettings stores it in a new site. Changing
// "21" for "ftpport" therefore changes what new sites hold from the start, not just what the form
// shows.
struct TextKey {
    const char* key;
    const char* control;
    /// What the control shows when the key is missing.
    const char* fallback;
};

// The tag carries meaning outside the form: KstvSiteSettings::scheduleForFile takes 1 in
// "scheduleCalendarIntervalMatrix" as a weekday schedule and 2 as a monthly one, so renumbering
// cells would change sites already saved.
struct MatrixKey {
    const char* key;
    const char* control;
    // blankSettings writes its own numbers without reading this field, so the two must be kept
    // equal by hand: "reportType" is 1 in both places, "summaryReportFormat" 0.
    int fallbackTag;
};

/// Switches stored as booleans, YES exactly when the checkbox is on; missing reads as off.
inline constexpr std::array checkboxes {
    CheckboxKey { "checkImages", "imgButton" },
    CheckboxKey { "loadImages", "loadImgButton" },
    CheckboxKey { "linkedFiles", "linkedFilesButton" },
    CheckboxKey { "trimQuery", "qsButton" },
    CheckboxKey { "shouldIgnoreSlash", "slashButton" },
    CheckboxKey { "ignoreSubdomain", "subdomainButton" },
    CheckboxKey { "singlePage", "followButton" },
    CheckboxKey { "dontFollowNofollowLinks", "nofollowCheckbox" },
    CheckboxKey { "wordpressUrls", "wordpressUrls" },
    CheckboxKey { "shouldArchive", "archiveButton" },
    CheckboxKey { "internalOnly", "sitemapOnly" },
    CheckboxKey { "hashIsBad", "hashIsBad" },
    CheckboxKey { "formActions", "formActions" },
    CheckboxKey { "blacklistCheckContent", "blacklistCheckContentCheckBox" },
    CheckboxKey { "blacklistByRobotsTxt", "blacklistByRobotsTxtCheckBox" },
    CheckboxKey { "TarvelinAttemptAuthentication", "attemptAuthenticate" },
    CheckboxKey { "handleCookies", "handleCookies" },
    CheckboxKey { "securityToken", "securityToken" },
    CheckboxKey { "trustInvalidCert", "trustInvalidCert" },
    CheckboxKey { "ignoreSessid", "ignoreSessid" },
    CheckboxKey { "ftpusestls", "ftpUsesTLS" },
    CheckboxKey { "runJS", "runJS" },
    CheckboxKey { "parsePDFs", "parsePDFs" },
    CheckboxKey { "countKeywords", "countKeywords" },
    CheckboxKey { "onFinishAlert", "onFinishAlert" },
    CheckboxKey { "onFinishOpen", "onFinishOpen" },
    CheckboxKey { "onFinishSaveSummary", "onFinishSaveSummary" },
    CheckboxKey { "onFinishSendEmail", "onFinishSendEmail" },
    CheckboxKey { "onFinishSendiMessage", "onFinishSendiMessage" },
    CheckboxKey { "onFinishSaveSitemap", "onFinishSaveSitemap" },
    CheckboxKey { "onFinishFTPSitemap", "onFinishFTPSitemap" },
    CheckboxKey { "onFinishSaveBadLinks", "onFinishSaveBadLinks" },
    CheckboxKey { "onFinishSaveSEO", "onFinishSaveSEO" },
    CheckboxKey { "checkSpelling", "checkSpellingButton" },
    CheckboxKey { "checkGrammar", "checkGrammarButton" },
};

/// Texts stored as the control's text.
inline constexpr std::array texts {
    TextKey { "customHeaderKey1", "customHeaderKey1", "" },
    TextKey { "customHeaderKey2", "customHeaderKey2", "" },
    TextKey { "customHeaderKey3", "customHeaderKey3", "" },
    TextKey { "customHeaderValue1", "customHeaderValue1", "" },
    TextKey { "customHeaderValue2", "customHeaderValue2", "" },
    TextKey { "customHeaderValue3", "customHeaderValue3", "" },
    TextKey { "customPostKey1", "customPostKey1", "" },
    TextKey { "customPostKey2", "customPostKey2", "" },
    TextKey { "customPostKey3", "customPostKey3", "" },
    TextKey { "customPostValue1", "customPostValue1", "" },
    TextKey { "customPostValue2", "customPostValue2", "" },
    TextKey { "customPostValue3", "customPostValue3", "" },
    TextKey { "defaultLocalFileName", "defaultLocalFileName", "index.html" },
    TextKey { "sessidParam", "sessidParam", "sid" },
    TextKey { "authenticationusername", "authenticationUsername", "" },
    TextKey { "authenticationusernamefieldname", "authenticationUsernameFieldName", "" },
    TextKey { "authenticationpasswordfieldname", "authenticationPasswordFieldName", "" },
    TextKey { "ftpserver", "ftpserverField", "" },
    TextKey { "ftpusername", "ftpusernameField", "" },
    TextKey { "ftpdirectory", "ftpdirectoryField", "" },
    TextKey { "ftpport", "ftpPortField", "21" },
    TextKey { "orphanftpserver", "orphanftpserverField", "" },
    TextKey { "orphanftpusername", "orphanftpusernameField", "" },
    TextKey { "orphanftpdirectory", "orphanftpdirectoryField", "" },
    TextKey { "orphanftpthreads", "orphanftpthreads", "1" },
    TextKey { "orphanftpport", "orphanftpPort", "" },
    TextKey { "orphanlocalStartingFile", "orphanlocalStartingFile", "" },
    TextKey { "onFinishSaveDirectory", "onFinishSaveDirectory", "" },
    TextKey { "onFinishEmailAddress", "onFinishEmailAddress", "" },
    TextKey { "onFinishiMessageAddress", "onFinishiMessageAddress", "" },
    TextKey { "onFinishOpenFile", "onFinishOpenFile", "" },
    TextKey { "scheduleCalendarIntervalMinutes", "scheduleCalendarIntervalMinutes", "" },
    TextKey { "scheduleCalendarIntervalHours", "scheduleCalendarIntervalHours", "" },
    TextKey { "scheduleCalendarIntervalDay", "scheduleCalendarIntervalDay", "" },
};

/// Several-line texts.
inline constexpr std::array textViews {
    TextKey { "orphanblacklist", "orphanBlacklistField", "" },
    TextKey { "orphanFileBlacklistField", "orphanFileBlacklistField", "" },
};

/// Passwords: shown in these fields, kept in the credential store, never in a dictionary.
inline constexpr std::array passwords {
    CheckboxKey { "authenticationpassword", "authenticationPassword" },
    CheckboxKey { "ftppassword", "ftppasswordField" },
    CheckboxKey { "orphanftppassword", "orphanftppasswordField" },
};

/// Integers stored as the tag of the selected cell.
inline constexpr std::array matrices {
    MatrixKey { "orphanftpmethod", "orphanftpMethod", 0 },
    MatrixKey { "orphanFTPorLocal", "orphanFTPorLocal", 0 },
    MatrixKey { "summaryReportFormat", "summaryReportFormat", 0 },
    MatrixKey { "reportType", "reportType", 1 },
    MatrixKey { "scheduleCalendarIntervalMatrix", "scheduleCalendarIntervalMatrix", 0 },
};

/// The four rule lists, in the order the rules table shows them.
inline constexpr std::array ruleLists { "ignorelist", "checkBlacklist", "followBlacklist", "followWhitelist" };

// Builds a new list in table order on each call. KstvSiteSettings::movePlainPasswords walks it, so
// a password key left out of the table would stay in the dictionary as plain text.
inline QStringList passwordKeys()
{
    QStringList keys;
    for (const auto& entry : passwords)
        keys << QString::fromLatin1(entry.key);
    return keys;
}

// The names are English and not localised, in the spelling blankSettings stores under
// "scheduleCalendarIntervalWeekday"; a translated name here would no longer match a stored one.
inline const QStringList& weekdays()
{
    // Built on the first call, which C++ makes thread-safe, and kept until the program ends, so
    // the returned reference stays valid.
    static const QStringList names { QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
        QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday") };
    return names;
}

}
