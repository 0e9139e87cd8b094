/*
 * Checks the built-in default settings in two steps: first the table itself, by size, value, type
 * and ability to be saved, then what registerAtLaunch() does with it on a Defaults object that
 * already holds user values. The second test relies on the first one's table, since values the
 * user has not stored are read from there.
 */
#include "app/StartupDefaults.h"

#include "platform/Defaults.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

namespace {

// The type stands beside the value because QVariant equality compares numbers across types: an int
// 65 equals a double 65.0, so the value check alone would miss a changed type.
struct Entry {
    const char* key;
    QVariant value;
    QMetaType::Type type;
};

}

// The table has every key with the type its readers expect; numbers read as text stay text.
TEST(StartupDefaults, TableValuesAndTypes)
{
    const QVariantMap table = StartupDefaults::table();
    // The entries below cover only part of the table, so this count is what notices another key
    // being added or dropped. Change it together with the table.
    EXPECT_EQ(table.size(), 81);

    const Entry entries[] = {
        { "sitesTableIconSize", 65.0, QMetaType::Double },
        { "organiseIntoFolders", false, QMetaType::Bool },
        { "websitesSortKey", "name", QMetaType::QString },
        { "linksLimit", "200000", QMetaType::QString },
        { "levelsLimit", "100", QMetaType::QString },
        { "httpIsExternal", true, QMetaType::Bool },
        { "maximumBodyMegabytes", 50, QMetaType::Int },
        { "caseSensitiveFileURLs", true, QMetaType::Bool },
        { "autosave", true, QMetaType::Bool },
        { "uniqueimagesinsitemap", true, QMetaType::Bool },
        { "includeimagesinsitemap", false, QMetaType::Bool },
        { "sitemapOptions", 0, QMetaType::Int },
        { "sitemapFilenameOptions", 1, QMetaType::Int },
        { "limitLevelsForDotSitemapTo", "3", QMetaType::QString },
        { "maxKeywordDensity", "4.0", QMetaType::QString },
        { "minDeepContent", 6, QMetaType::Int },
        { "headingLevelMax", 4, QMetaType::Int },
        { "ShowThumbsInSites", "1", QMetaType::QString },
        { "monitorTimeout", "60", QMetaType::QString },
        { "monitorAlertEmailAddress", "", QMetaType::QString },
        { "noUpdateAvaliable", true, QMetaType::Bool },
        { "verbosity", 0, QMetaType::Int },
        { "soft404Terms", "website-unavailable\nOpenDNS\nindex of /\nn'existe plus", QMetaType::QString },
        { "userAgentString", "Mozilla/5.0 (compatible; Tarvelin/8; +https://tarvelin.example/", QMetaType::QString },
        { "v7DubiousColour", QVariantList { 1.0, 0.8, 0.4, 1.0 }, QMetaType::QVariantList },
        { "v7BadColour", QVariantList { 1.0, 0.4, 0.4, 1.0 }, QMetaType::QVariantList },
    };
    for (const Entry& entry : entries) {
        // value() gives an invalid QVariant for a missing key, so the presence check comes first
        // and names the key.
        ASSERT_TRUE(table.contains(entry.key)) << entry.key;
        EXPECT_EQ(table.value(entry.key).typeId(), int(entry.type)) << entry.key;
        EXPECT_EQ(table.value(entry.key), entry.value) << entry.key;
    }

    EXPECT_EQ(table.value("XMLSitemapTemplate").toString(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
        "<!-- created with Tarvelin from https://tarvelin.example/ -->\n\n\n</urlset>");
    EXPECT_TRUE(table.value("CustomReportHTMLStyles").toString().startsWith("<style>\ntable {\n\tpadding: 2px;\n"));
    EXPECT_TRUE(table.value("CustomReportHTMLStyles").toString().endsWith("</style>\n\n"));
    EXPECT_TRUE(
        table.value("CustomReportHTMLHeader")
            .toString()
            .endsWith(
                "<div style = \"width: 100%;height: 1px;overflow: hidden;border-bottom: #b6b6d2 1px solid;\"></div>"));

    // The whole table can be saved with the user's settings.
    EXPECT_TRUE(PropertyList::serialize(table).ok());
}

// Launch registration keeps the user's values and caps a raised verbosity at 1.
TEST(StartupDefaults, LaunchKeepsUserValuesAndCapsVerbosity)
{
    // An invalid QVariant means nothing is stored, and the 0 then comes from the table. The text
    // "3" is capped like the number 3.
    const std::pair<QVariant, qint64> verbosities[] = {
        { QVariant(), 0 },
        { 0, 0 },
        { 1, 1 },
        { 2, 1 },
        { 3, 1 },
        { "3", 1 },
    };
    for (const auto& [stored, expected] : verbosities) {
        // A new object for each row, so a verbosity capped in one round cannot reach the next.
        Defaults defaults;
        if (stored.isValid())
            defaults.set("verbosity", stored);
        // Differs from the table's "200000", so the check below can tell a kept value from a
        // default.
        defaults.set("linksLimit", "5000");
        StartupDefaults::registerAtLaunch(defaults);

        EXPECT_EQ(defaults.integer("verbosity"), expected) << stored.toString().toStdString();
        EXPECT_EQ(defaults.string("linksLimit"), "5000");
        EXPECT_TRUE(defaults.boolean("uniqueimagesinsitemap"));
        // The default answers reads without becoming a stored value, which keeps it apart from a
        // choice the user made.
        EXPECT_FALSE(defaults.hasStoredValue("uniqueimagesinsitemap"));
    }
}
