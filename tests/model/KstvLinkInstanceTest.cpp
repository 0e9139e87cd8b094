/*
 * Checks link occurrences, the joints between a page record and the record it links to, first
 * alone and then wired into a graph. An occurrence made directly has no ends and holds just its
 * own attributes, while addInstance on the store ties a parent to a target and files the
 * occurrence in the parent's outbound and the target's inbound list. The later tests read derived
 * values back from those lists: link counts, the nofollow state, the text naming the linking pages
 * and the media totals. Several of these are counted or cached at a certain moment, so the order
 * of joining, changing flags and asking is part of what is tested.
 */
#include "ModelTestSupport.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"

#include <gtest/gtest.h>

using ModelTest::DefaultsScope;
using ModelTest::FakeOwner;

// rel words set their flags in any letter case and a later rel only adds flags.
TEST(KstvLinkInstance, RelFlags)
{
    KstvLinkInstance occurrence;
    EXPECT_TRUE(occurrence.getRel().isNull());
    occurrence.setRel(QStringLiteral("NoFollow noopener"));
    EXPECT_TRUE(occurrence.nf());
    EXPECT_TRUE(occurrence.nop());
    EXPECT_FALSE(occurrence.nr());
    EXPECT_FALSE(occurrence.au());
    EXPECT_FALSE(occurrence.alt());
    // The text and the flags part ways here: getRel() answers just the latest string, "author",
    // while nofollow and noopener from the first call stay set.
    occurrence.setRel(QStringLiteral("author"));
    EXPECT_TRUE(occurrence.au());
    EXPECT_TRUE(occurrence.nf());
    EXPECT_TRUE(occurrence.nop());
    EXPECT_EQ(occurrence.getRel(), "author");
    occurrence.setRel(QStringLiteral("alternate noreferrer"));
    EXPECT_TRUE(occurrence.getAlternate());
    EXPECT_TRUE(occurrence.getNoreferrer());
}

// Target and hreflang keep their value when given nothing.
TEST(KstvLinkInstance, TargetAttributeAndHreflang)
{
    KstvLinkInstance occurrence;
    EXPECT_EQ(occurrence.getHreflang(), "");
    EXPECT_EQ(occurrence.getTargetAttr(), "");
    occurrence.setHreflang(QStringLiteral("de"));
    // Both an empty and a null string must leave "de" in place.
    occurrence.setHreflang(QStringLiteral(""));
    occurrence.setHreflang(QString());
    EXPECT_EQ(occurrence.getHreflang(), "de");
    occurrence.setTargetAttr(QStringLiteral("_blank"));
    occurrence.setTargetAttr(QString());
    EXPECT_EQ(occurrence.getTargetAttr(), "_blank");
}

// Without ends an occurrence answers empty texts and zeros; with them it reads through.
TEST(KstvLinkInstance, ValuesReadThroughTheEnds)
{
    DefaultsScope scope;
    KstvLinkInstance loose;
    EXPECT_EQ(loose.getStatus(ModelSettings {}), "");
    EXPECT_EQ(loose.getLinkUrl(), "");
    EXPECT_EQ(loose.getTargetInternal(), "");
    EXPECT_EQ(loose.getRedirectCount(), 0);
    EXPECT_EQ(loose.getTargetsize(), 0);
    EXPECT_EQ(loose.getOnPageUrl(), "");
    EXPECT_EQ(loose.getDistance(), 0);
    // An empty search matches even an occurrence without ends; any real text needs something to be
    // found in.
    EXPECT_TRUE(loose.contains(QString(), ModelSettings {}));
    EXPECT_FALSE(loose.contains(QStringLiteral("x"), ModelSettings {}));

    // Declared before the store, so it is destroyed after the store and its records.
    FakeOwner owner;
    KstvScanStore store;
    KstvUrl* page = store.createUrl();
    page->setLinkUrlTrimQuery(QStringLiteral("http://a.com/page"), false);
    // Set on the page and not on the target, so the 2 read back below shows that an occurrence
    // takes its distance from its parent.
    page->setDistanceFromHome(2);
    KstvUrl* target = store.createUrl();
    target->setLinkUrlTrimQuery(QStringLiteral("http://b.com/file"), false);
    target->setIsInternal(false);
    target->setStatusText(QStringLiteral("404 Not Found"));
    target->setFileSize(4096);
    KstvLinkInstance* occurrence
        = store.addInstance(page, target, QStringLiteral("Read more"), QStringLiteral("nofollow"), {}, {});
    EXPECT_EQ(occurrence->getStatus(ModelSettings {}), "404 Not Found");
    EXPECT_EQ(occurrence->getTargetInternal(), "External");
    // The target's size comes back in units of 1024 bytes: 4096 / 1024 = 4.
    EXPECT_EQ(occurrence->getTargetsize(), 4);
    EXPECT_EQ(occurrence->getOnPageUrl(), "http://a.com/page");
    EXPECT_EQ(occurrence->getDistance(), 2);
    // The search ignores case and covers the link text as well as the URL of the page the link is
    // on.
    EXPECT_TRUE(occurrence->contains(QStringLiteral("READ MORE"), ModelSettings {}));
    EXPECT_TRUE(occurrence->contains(QStringLiteral("a.com/page"), ModelSettings {}));
    EXPECT_FALSE(occurrence->contains(QStringLiteral("elsewhere"), ModelSettings {}));
    // The sort value of a flag is a bool rather than its YES or NO text, and an unknown key gives
    // an invalid QVariant.
    EXPECT_EQ(occurrence->getSortValueByName(QStringLiteral("nofollow"), ModelSettings {}), QVariant(true));
    EXPECT_EQ(occurrence->getSortValueByName(QStringLiteral("linkText"), ModelSettings {}),
        QVariant(QStringLiteral("Read more")));
    EXPECT_FALSE(occurrence->getSortValueByName(QStringLiteral("bogus"), ModelSettings {}).isValid());
}

// Joining records fills both lists, the flat list and the parent's internal or external count by
// the target as it is at that moment.
TEST(KstvLinkInstance, JoiningRecords)
{
    FakeOwner owner;
    KstvScanStore store;
    KstvUrl* page = store.createUrl();
    KstvUrl* inside = store.createUrl();
    KstvUrl* outside = store.createUrl();
    // Must come before the joins, because addInstance picks the counter from the target's state.
    // The other records are left as created, which counts as internal.
    outside->setIsInternal(false);
    KstvLinkInstance* first
        = store.addInstance(page, inside, QStringLiteral("one"), {}, QStringLiteral("_top"), QStringLiteral("en"));
    store.addInstance(page, inside, QStringLiteral("two"), {}, {}, {});
    store.addInstance(page, outside, QStringLiteral("three"), {}, {}, {});
    // A page linking to itself is both ends of the occurrence, so it lands in its own outbound
    // list and its own inbound list.
    store.addInstance(page, page, QStringLiteral("self"), {}, {}, {});
    // Changed after joining, so the counts below still hold 3 internal (two to this record, one to
    // the page itself) and 1 external.
    inside->setIsInternal(false);

    EXPECT_EQ(store.instanceCount(), 4u);
    EXPECT_EQ(page->outboundLinkCount(), 4);
    EXPECT_EQ(page->getInternallinkcount(), 3);
    EXPECT_EQ(page->getExternallinkcount(), 1);
    EXPECT_EQ(inside->occurrencesCount(), 2);
    EXPECT_EQ(inside->getLinkText(), "one");
    EXPECT_EQ(inside->getInstanceAtIndex(0), first);
    // An index past the end is answered with null, or with an empty text where a URL is asked for,
    // instead of failing.
    EXPECT_EQ(inside->getInstanceAtIndex(2), nullptr);
    EXPECT_EQ(inside->getParentOfInstanceAtIndex(1), page);
    EXPECT_EQ(inside->getActualUrlOfInstanceAtIndex(5), "");
    EXPECT_EQ(inside->getLastOnPageUrl(), page);
    EXPECT_TRUE(inside->appearsOn(page));
    EXPECT_FALSE(inside->appearsOn(outside));
    EXPECT_EQ(first->getTargetAttr(), "_top");
    EXPECT_EQ(first->getHreflang(), "en");
    EXPECT_EQ(outside->getLastOnPageUrl(), page);
    EXPECT_EQ(page->getInboundInstances().size(), 1);

    // Replacing a list skips null entries; the counts are not reset.
    page->setOutboundInstanceArray({ first, nullptr });
    EXPECT_EQ(page->outboundLinkCount(), 1);
    // The kept occurrence is counted anew on top of the old total. Its target has become external
    // since it was first joined, so 1 + 1 = 2.
    EXPECT_EQ(page->getExternallinkcount(), 2);
}

// A record is nofollow only when every link to it is.
TEST(KstvLinkInstance, NofollowOfARecord)
{
    FakeOwner owner;
    KstvScanStore store;
    KstvUrl* page = store.createUrl();
    KstvUrl* target = store.createUrl();
    // With no inbound links the answer is no, although "all links are nofollow" would hold for an
    // empty list.
    EXPECT_FALSE(target->isNofollow());
    EXPECT_EQ(target->getFieldByName(QStringLiteral("nofollow"), ModelSettings {}), "NO");
    store.addInstance(page, target, {}, QStringLiteral("nofollow"), {}, {});
    EXPECT_TRUE(target->isNofollow());
    EXPECT_EQ(target->getFieldByName(QStringLiteral("nofollow"), ModelSettings {}), "YES");
    // A single link without nofollow is enough to turn the record back.
    store.addInstance(page, target, {}, QStringLiteral("noopener"), {}, {});
    EXPECT_FALSE(target->isNofollow());
}

// The pages that link here: one page by its URL or title, several by count, capped by the limit.
TEST(KstvLinkInstance, OnPageText)
{
    DefaultsScope scope;
    FakeOwner owner;
    KstvScanStore store;
    KstvUrl* target = store.createUrl();
    EXPECT_EQ(target->getOnPageUrl(scope.values()), "");
    KstvUrl* pages[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = store.createUrl();
        pages[i]->setLinkUrlTrimQuery(QStringLiteral("http://a.com/%1").arg(i), false);
        pages[i]->setLinkPageTitle(QStringLiteral("Page %1").arg(i));
    }
    store.addInstance(pages[0], target, {}, {}, {}, {});
    EXPECT_EQ(target->getOnPageUrl(scope.values()), "http://a.com/0");
    // With one linking page, this setting switches the text from the page's URL to its title.
    scope.set([](ModelSettings& values) { values.displayPageTitle = true; });
    EXPECT_EQ(target->getOnPageUrl(scope.values()), "Page 0");

    store.addInstance(pages[1], target, {}, {}, {}, {});
    store.addInstance(pages[2], target, {}, {}, {}, {});
    EXPECT_EQ(target->getOnPageUrl(scope.values()), "3 instances over more than one page");
    // A scan whose limit was 2 stopped filing at the third.
    target->setOccurrencesOverLimit(true);
    EXPECT_EQ(target->getOnPageUrl(scope.values()), ">2 instances over more than one page");
    target->setOccurrencesOverLimit(false);
    // Clearing the flag brings the plain count back, so the three filed links were untouched by
    // it.
    EXPECT_EQ(target->getOnPageUrl(scope.values()), "3 instances over more than one page");
}

// Media lists are cached and dropped when a linked record turns out to be media, and the link
// count leaves out media and files the page loads.
TEST(KstvLinkInstance, MediaListsAndLinkCount)
{
    FakeOwner owner;
    KstvScanStore store;
    KstvUrl* page = store.createUrl();
    page->setLinkPageTitle(QStringLiteral("Gallery"));
    KstvUrl* picture = store.createUrl();
    picture->setFileSize(3 * 1024);
    KstvUrl* clip = store.createUrl();
    KstvUrl* other = store.createUrl();
    store.addInstance(page, picture, QStringLiteral("[alt]: a cat"), {}, {}, {});
    store.addInstance(page, picture, {}, {}, {}, {});
    store.addInstance(page, clip, {}, {}, {}, {});
    store.addInstance(page, other, QStringLiteral("[linked file]"), {}, {}, {});
    // Asking now, before any record is known to be media, fills the caches that the flags set
    // below have to deal with.
    EXPECT_EQ(page->getImageqty(), 0);
    // Four links less the one whose text is "[linked file]" leaves 3; the "[alt]" text alone does
    // not exclude a link.
    EXPECT_EQ(page->getLinkCount(), 3);

    picture->setIsImage(true);
    clip->setIsVideo(true);
    // Counted by link and not by distinct picture: two links to one 3 KiB picture give 2 images
    // and a weight of 6.
    EXPECT_EQ(page->getImageqty(), 2);
    EXPECT_EQ(page->getTotalImageWeightAsNumber(), 6);
    EXPECT_EQ(page->getTotalImageWeight(), "6 kb");
    EXPECT_EQ(page->getLinkedVideoArray().size(), 1);
    EXPECT_TRUE(page->getLinkedAudioArray().isEmpty());
    // The link count stays cached until the page gets another link.
    EXPECT_EQ(page->getLinkCount(), 3);
    store.addInstance(page, other, QStringLiteral("more"), {}, {}, {});
    // The new link forces a recount: of five links, two go to the picture, one to the clip and one
    // is a linked file, which leaves "more".
    EXPECT_EQ(page->getLinkCount(), 1);

    KstvUrl* empty = store.createUrl();
    EXPECT_EQ(empty->getLinkCount(), 0);
    EXPECT_EQ(empty->getImageqty(), 0);
    EXPECT_EQ(empty->getTotalImageWeightAsNumber(), 0);
}
