/*
 * Checks three pure lookups around opening a document: the data that carries a site's id and name,
 * the text chosen for the window title, and the file kind picked from a path. The data tests go
 * through dataFor() and readFromData() together, so a change to only one side of the format shows
 * up here.
 */
#include "app/TrvlnDocumentContent.h"
#include "app/TrvlnFileKind.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

// The document file carries the current site's id and name and reads back the same; the pairs
// stop at the first missing value.
TEST(DocumentContent, RoundTripStopsAtFirstMissingValue)
{
    struct Case {
        QString id, name;
        QStringList keys;
    };
    // The last row has a name but expects no keys: the name is written only after an id.
    const Case cases[] = {
        { "20240101-120000", "Shop", { "selectedSiteID", "selectedSiteName" } },
        { "20240101-120000", "", { "selectedSiteID" } },
        { "", "Shop", {} },
    };
    for (const Case& c : cases) {
        const Result<QByteArray> data = TrvlnDocumentContent::dataFor(c.id, c.name);
        ASSERT_TRUE(data.ok());
        const Result<QVariantMap> back = TrvlnDocumentContent::readFromData(data.value());
        ASSERT_TRUE(back.ok()) << back.error().message.toStdString();
        EXPECT_EQ(back.value().keys(), c.keys);
        // Without a stored id, passedID() gives an empty text instead of failing.
        EXPECT_EQ(TrvlnDocumentContent::passedID(back.value()), c.keys.isEmpty() ? QString() : c.id);
    }
    // The same bytes pass with the default second argument above, so it is "Other" that makes the
    // read fail.
    EXPECT_FALSE(TrvlnDocumentContent::readFromData(TrvlnDocumentContent::dataFor("a", "b").value(), "Other").ok());
    EXPECT_FALSE(TrvlnDocumentContent::readFromData("not a property list").ok());
}

// The window title: file, current site, stored name, then the draft name.
TEST(DocumentContent, DisplayName)
{
    // The stored id "x" is in no expected title; only the stored name can appear.
    const QVariantMap stored { { "selectedSiteID", "x" }, { "selectedSiteName", "Gone site" } };
    EXPECT_EQ(TrvlnDocumentContent::displayName("", "", {}), "No site selected");
    EXPECT_EQ(TrvlnDocumentContent::displayName("", "", stored), "Gone site");
    EXPECT_EQ(TrvlnDocumentContent::displayName("", "Shop", stored), "Shop");
    EXPECT_EQ(TrvlnDocumentContent::displayName("file", "Shop", stored), "file");
}

// Files opened by extension, compared case-sensitively.
TEST(FileKind, ByExtension)
{
    struct Case {
        QString path;
        TrvlnFileKind kind;
    };
    // The whole extension decides: "tarvelinwindow" is a kind of its own although it begins with
    // "tarvelin".
    const Case cases[] = {
        { "/a/Site.zurorararo", TrvlnFileKind::SiteSettings },
        { "/a/scan.tarvelin", TrvlnFileKind::ScanData },
        { "/a/list.txt", TrvlnFileKind::LocalPage },
        { "/a/map.xml", TrvlnFileKind::LocalPage },
        { "/a/report.HTML", TrvlnFileKind::Other },
        { "/a/w.tarvelinwindow", TrvlnFileKind::WindowDocument },
        { "/a/noextension", TrvlnFileKind::Other },
    };
    for (const Case& c : cases)
        EXPECT_EQ(trvlnFileKind(c.path), c.kind) << c.path.toStdString();
}
