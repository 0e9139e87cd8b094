/*
 * Checks what a KstvUrl record works out from page content: meta tags, headings, priority, term
 * counts, searches in the body and the lookups behind some inspector columns. Setters store the
 * lists or bytes, and the getters answer from them. Term counts also take in an archived file, so
 * those tests run in an isolated home folder and one of them writes the file at the path where the
 * record looks for it. Lookup columns get their data from an owner passed in with the call, not
 * from the record alone.
 */
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "model/ArchiveNames.h"
#include "model/KstvUrl.h"
#include "platform/AppPaths.h"
#include "platform/Log.h"

#include <QFile>

#include <gtest/gtest.h>

using ModelTest::DefaultsScope;
using ModelTest::FakeOwner;

namespace {

// Builds one tag with the value in name or property, or in itemprop for any other attribute. A
// null content leaves that field as the tag was created, to represent a tag without content.
KstvMetaTag tag(const char* attribute, const char* value, const char* content)
{
    KstvMetaTag meta;
    const QString name = QString::fromUtf8(attribute);
    if (name == QLatin1String("name"))
        meta.name = QString::fromUtf8(value);
    else if (name == QLatin1String("property"))
        meta.property = QString::fromUtf8(value);
    else
        meta.itemprop = QString::fromUtf8(value);
    if (content)
        meta.content = QString::fromUtf8(content);
    return meta;
}

}

// Description and keywords come from the last such tag; social and microdata values from the
// first tag with content.
TEST(KstvUrlPageData, MetaTags)
{
    FakeOwner owner;
    KstvUrl record;
    // The names match in any letter case, so "KEYWORDS" supplies the keywords, but the property
    // "OG:type" is not taken for "og:type". The first og:image has no content and is passed over
    // for the second.
    record.setMetaData(QList<KstvMetaTag> {
        tag("name", "Description", "first description"),
        tag("property", "og:title", "First OG"),
        tag("name", "description", "second description"),
        tag("name", "keywords", nullptr),
        tag("name", "KEYWORDS", "alpha, beta"),
        tag("property", "og:title", "Second OG"),
        tag("property", "og:image", nullptr),
        tag("property", "og:image", "/img.png"),
        tag("name", "twitter:card", "summary"),
        tag("itemprop", "name", "Item"),
        tag("property", "OG:type", "article"),
    });
    EXPECT_EQ(record.getMetaDescription(), "second description");
    EXPECT_EQ(record.getKeywords(), "alpha, beta");
    EXPECT_EQ(record.getOgtitle(), "First OG");
    EXPECT_EQ(record.getOgimage(), "/img.png");
    EXPECT_EQ(record.getTwittercard(), "summary");
    EXPECT_EQ(record.getItempropName(), "Item");
    EXPECT_EQ(record.getOgtype(), "");
    EXPECT_EQ(record.getFieldByName(QStringLiteral("ogtitle"), ModelSettings {}), "First OG");
    EXPECT_EQ(record.getMetaData().size(), 11);

    // The scan file's dictionaries give the same answers.
    KstvUrl restored;
    // The tags go out as dictionaries and back in through the setter; comparing the whole lists
    // also covers the tags that had no content.
    restored.setMetaData(KstvMetaTag::toVariantList(record.getMetaData()));
    EXPECT_EQ(restored.getMetaData(), record.getMetaData());
    EXPECT_EQ(restored.getMetaDescription(), "second description");
}

// Headings are told apart by their leading tabs, which the level lists keep.
TEST(KstvUrlPageData, HeadingLevels)
{
    FakeOwner owner;
    KstvUrl record;
    EXPECT_EQ(record.getH1s(), "");
    // No tab means level 1 and each tab adds a level. The levels are mixed to show that each list
    // picks out its own and keeps the page order. "Deepest", with four tabs, appears in none of
    // the lists up to level 4, so tabs are counted exactly and not as a minimum.
    record.setHeadings({ QStringLiteral("\tIntro"), QStringLiteral("Alpha one"), QStringLiteral("Alpha two"),
        QStringLiteral("\t\tDeep"), QStringLiteral("\t\t\tDeeper"), QStringLiteral("\t\t\t\tDeepest"),
        QStringLiteral("\tMore") });
    EXPECT_EQ(record.getHeadingsAsSummary(), "Alpha one, Alpha two");
    EXPECT_EQ(record.getH1s(), "Alpha one, Alpha two");
    EXPECT_EQ(record.getH2s(), "\tIntro, \tMore");
    EXPECT_EQ(record.getH3s(), "\t\tDeep");
    EXPECT_EQ(record.getH4s(), "\t\t\tDeeper");
    // A null text is not a level 1 heading although it has no leading tab, and a lone tab is not a
    // level 2 heading because no text follows it.
    EXPECT_FALSE(KstvUrl::thisIsAnH1(QString()));
    EXPECT_FALSE(KstvUrl::thisIsAnH2(QStringLiteral("\t")));
}

// Without a chosen priority, the starting page is most important and depth lowers it.
TEST(KstvUrlPageData, PriorityByDistance)
{
    const std::pair<int, double> cases[] = { { 0, 1.0 }, { 1, 0.5 }, { 2, 0.3 }, { 3, 0.2 }, { 9, 0.2 } };
    for (const auto& [distance, priority] : cases) {
        FakeOwner owner;
        KstvUrl record;
        record.setDistanceFromHome(distance);
        EXPECT_DOUBLE_EQ(record.getPriority(), priority) << distance;
        // 0.8 is none of the values worked out from distance, so getting it back shows that the
        // chosen priority wins.
        record.setPriority(0.8);
        EXPECT_DOUBLE_EQ(record.getPriority(), 0.8);
    }
}

// Terms are counted case-insensitively with overlaps; an empty term counts nothing.
TEST(KstvUrlPageData, CountingTerms)
{
    // The term is found at positions 0 and 1 of "aaa"; a search that jumped past each match would
    // give 1.
    EXPECT_EQ(KstvUrl::countOcurrencesOfStringInString(QStringLiteral("aa"), QStringLiteral("aaa")), 2);
    EXPECT_EQ(KstvUrl::countOcurrencesOfStringInString(QStringLiteral("Ab"), QStringLiteral("ab AB aB")), 3);
    EXPECT_EQ(KstvUrl::countOcurrencesOfStringInString(QString(), QStringLiteral("abc")), 0);
    EXPECT_EQ(KstvUrl::countOcurrencesOfStringInString(QStringLiteral(""), QStringLiteral("abc")), 0);
    EXPECT_EQ(
        KstvUrl::countOcurrencesOfStringInArray(QStringLiteral("a"), { QStringLiteral("a"), QStringLiteral("banana") }),
        4);
    EXPECT_EQ(KstvUrl::countOcurrencesOfStringInArray(QStringLiteral(""), { QStringLiteral("a") }), 0);

    TestSupport::IsolatedHome home;
    FakeOwner owner;
    KstvUrl record;
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/x"), false);
    EXPECT_FALSE(record.countSEOTerm(QString()));
    EXPECT_EQ(record.getTotalOccurrences(), 0);
}

// The keyword counts cover URL, title, description, headings by level, keywords and whatever the
// archived copy holds beyond those.
TEST(KstvUrlPageData, KeywordCountsWithAndWithoutArchive)
{
    TestSupport::IsolatedHome home;
    FakeOwner owner;
    KstvUrl record;
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/alpha-page"), false);
    record.setLinkPageTitle(QStringLiteral("Alpha"));
    record.setMetaData(QList<KstvMetaTag> { tag("name", "description", "no match"), tag("name", "keywords", "alpha") });
    record.setHeadings({ QStringLiteral("alpha"), QStringLiteral("\tBeta alpha") });

    // URL, title and keywords give one hit each and the headings two, so the total is 5. The
    // counts for levels 1 and 2 split the heading count and are not added again.
    EXPECT_TRUE(record.countSEOTerm(QStringLiteral("alpha")));
    EXPECT_EQ(record.getOcurrencesInUrl(), 1);
    EXPECT_EQ(record.getOcurrencesInTitle(), 1);
    EXPECT_EQ(record.getOcurrencesInDescription(), 0);
    EXPECT_EQ(record.getOcurrencesInHeadings(), 2);
    EXPECT_EQ(record.getOcurrencesInH1s(), 1);
    EXPECT_EQ(record.getOcurrencesInH2s(), 1);
    EXPECT_EQ(record.getOcurrencesInKeywords(), 1);
    EXPECT_EQ(record.getOcurrencesInArchive(), 0);
    EXPECT_EQ(record.getTotalOccurrences(), 5);

    const Result<QString> folder = AppPaths::ensureSubfolder(AppPaths::Subfolder::Archive);
    ASSERT_TRUE(folder.ok());
    {
        ModelTest::LogCapture log;
        EXPECT_FALSE(record.fileLocationForArchive().has_value());
        EXPECT_TRUE(log.text().contains(
            QStringLiteral("no archive file at ") + folder.value() + QStringLiteral("/alpha-page")));
    }
    QFile archived(ArchiveNames::pathForUrl(record.getActualLinkUrl()));
    ASSERT_TRUE(archived.open(QIODevice::WriteOnly));
    archived.write(QByteArray("<title>Alpha</title> ALPHA alpha alpha alpha alpha alpha alpha alpha alpha"));
    // QFile buffers its writes, so the file is closed before the record reads it.
    archived.close();
    ASSERT_TRUE(record.fileLocationForArchive().has_value());
    EXPECT_EQ(record.countOcurrencesOfStringInArchive(QStringLiteral("alpha")), 10);

    EXPECT_TRUE(record.countSEOTerm(QStringLiteral("alpha")));
    // The archive holds 10 hits. The title accounts for 1, the headings for 2 and the keywords for
    // 1, which leaves 6; the URL's hit is not taken off. With the 5 found outside the archive the
    // total is 11, not 16, so a second count replaces the first instead of adding to it.
    EXPECT_EQ(record.getOcurrencesInArchive(), 6);
    EXPECT_EQ(record.getTotalOccurrences(), 11);
    EXPECT_EQ(record.getFieldByName(QStringLiteral("ocurrencesInArchive"), ModelSettings {}), "6");
    EXPECT_TRUE(record.archiveContainsOneOfTheseTerms({ QStringLiteral("zzz"), QStringLiteral("ALPHA") }));
    EXPECT_FALSE(record.archiveContainsOneOfTheseTerms({ QStringLiteral("zzz") }));
}

// The page search tests each wildcard term against the body, or applies the first term as a
// regular expression; a bad expression finds nothing and says why in the log.
TEST(KstvUrlPageData, PageSearch)
{
    TestSupport::IsolatedHome home;
    FakeOwner owner;
    KstvUrl record;
    record.setData(QByteArray("Hello World\nwrite to a@b.com or c@d.org"));

    // Matching terms come back as they were typed, in the order given. "world" matches in any
    // letter case, and the star in "Hello*org$" reaches across the line break.
    EXPECT_EQ(record.dataContainsOneOfTheseTerms(
                  { QStringLiteral("world"), QStringLiteral("absent"), QStringLiteral("Hello*org$") }),
        (QStringList { QStringLiteral("world"), QStringLiteral("Hello*org$") }));
    // Finding nothing gives no value at all rather than an empty list.
    EXPECT_FALSE(record.dataContainsOneOfTheseTerms({ QStringLiteral("absent") }).has_value());
    // When the expression has groups, each match yields its groups joined: a@b gives "ab" and c@d
    // gives "cd".
    EXPECT_EQ(record.dataContainsOneOfTheseTerms({ QStringLiteral("(\\w)@(\\w)") }, true),
        (QStringList { QStringLiteral("ab"), QStringLiteral("cd") }));
    // Without groups the whole match is returned. The dot also matches the line break, and letter
    // case is ignored.
    EXPECT_EQ(record.dataContainsOneOfTheseTerms({ QStringLiteral("w.RLD.W") }, true),
        QStringList { QStringLiteral("World\nw") });
    EXPECT_FALSE(record.dataContainsOneOfTheseTerms({ QStringLiteral("nothing here") }, true).has_value());
    EXPECT_FALSE(record.dataContainsOneOfTheseTerms({}, true).has_value());

    // The capture starts just before the two bad expressions, so the count of 2 below is one
    // message from the direct call and one from the page search.
    ModelTest::LogCapture log;
    EXPECT_TRUE(KstvUrl::applyRegexToString(QStringLiteral("(unclosed"), QStringLiteral("unclosed")).isEmpty());
    EXPECT_FALSE(record.dataContainsOneOfTheseTerms({ QStringLiteral("[bad") }, true).has_value());
    EXPECT_EQ(log.text().count(QStringLiteral("error in regex: ")), 2);
}

// The inspector extras are read from the lookups passed in and kept until refreshed; a record
// alone answers the lookup columns as empty.
TEST(KstvUrlPageData, ExtrasReadTheLookupsPassedIn)
{
    FakeOwner owner;
    KstvUrl record;
    KstvUrl first;
    KstvUrl second;
    first.setLinkPageTitle(QStringLiteral("b"));
    second.setLinkPageTitle(QStringLiteral("A"));
    EXPECT_EQ(record.getFieldByName(QStringLiteral("possibleduplicates"), ModelSettings {}), "");
    EXPECT_EQ(record.lookupFieldText(QStringLiteral("possibleduplicates"), owner), "");
    owner.duplicates = { &first, &second };
    EXPECT_EQ(record.getPossibleduplicates(owner), 2);
    EXPECT_EQ(record.lookupFieldText(QStringLiteral("possibleduplicates"), owner), "2");
    EXPECT_EQ(record.lookupSortValue(QStringLiteral("possibleduplicates"), owner), QVariant(2));
    EXPECT_EQ(record.getFieldByName(QStringLiteral("possibleduplicates"), ModelSettings {}), "");
    EXPECT_FALSE(record.lookupFieldText(QStringLiteral("title"), owner).has_value());
    EXPECT_EQ(record.getUrlsWithDuplicatesRefresh(owner, false).size(), 2);
    owner.duplicates = {};
    // The owner's list is empty by now, but the two records read above are kept; the refreshing
    // call that follows sees the change.
    EXPECT_EQ(record.getUrlsWithDuplicatesRefresh(owner, false).size(), 2);
    EXPECT_EQ(record.getUrlsWithDuplicatesRefresh(owner, true).size(), 0);

    record.setLinkPageTitle(QStringLiteral("Same"));
    owner.titles.insert(QStringLiteral("Same"), { &first, &second });
    // The owner lists the records titled "b" and "A" in that order, and they come back as "A",
    // "b".
    EXPECT_EQ(record.getUrlsWithDuplicateTitlesRefresh(owner, false), (QList<KstvUrl*> { &second, &first }));

    // A missing entry is reported as no value here, while the column text turns it into "0".
    EXPECT_FALSE(record.getNumberOfRedirectsToHere(owner).has_value());
    EXPECT_EQ(record.lookupFieldText(QStringLiteral("numberOfRedirectsToHere"), owner), "0");
    owner.redirectsTo_.insert(record.getActualLinkUrl(), 3);
    EXPECT_EQ(record.getNumberOfRedirectsToHere(owner), 3);
    EXPECT_EQ(record.lookupFieldText(QStringLiteral("numberOfRedirectsToHere"), owner), "3");
    // The text stays at "0" because getFieldByName is not given the owner that holds the count.
    EXPECT_EQ(record.getFieldByName(QStringLiteral("numberOfRedirectsToHere"), ModelSettings {}), "0");
}
