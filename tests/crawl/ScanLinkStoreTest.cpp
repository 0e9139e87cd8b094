#include "crawl/ScanLinkStore.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "sites/ScanSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// The settings of the scan the store files for.
struct QuestionOwner {
    ScanSettings settings;
};

struct StoreBench {
    QuestionOwner owner;
    ScanLinkStore store;
    KstvUrl* page = nullptr;

    explicit StoreBench(const std::function<void(ScanSettings&)>& change = {})
    {
        if (change)
            change(owner.settings);
        page = store.createRecord();
        page->setDistanceFromHome(0);
    }
    ScanLinkStore::FilingRules rules() const
    {
        return ScanLinkStore::filingRules(owner.settings, store.lookupOptions(owner.settings));
    }
    ScanLinkStore::FiledLink file(const QString& url, bool admit = true, bool internal = true)
    {
        const QString text = QStringLiteral("link");
        return store.fileLink(*page, { url, internal, text, {}, {}, {} }, rules(), [admit](bool&) { return admit; });
    }
};

} // namespace

// A link met a second time under the duplicate rules finds the record the first one made; the
// store indexes new records itself.
TEST(ScanLinkStore, FilesUnderTheDuplicateRules)
{
    struct Case {
        const char* name;
        std::function<void(ScanSettings&)> settings;
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        { "same text", {}, "http://a.test/p", "http://a.test/p", true },
        { "final slash ignored", [](ScanSettings& s) { s.ignoreSlash = true; }, "http://a.test/d/", "http://a.test/d",
            true },
        { "final slash kept", {}, "http://a.test/d/", "http://a.test/d", false },
        { "session id ignored", [](ScanSettings& s) { s.ignoreSessid = true; }, "http://a.test/p?sid=1&a=2",
            "http://a.test/p?sid=9&a=2", true },
        { "session id kept", {}, "http://a.test/p?sid=1&a=2", "http://a.test/p?sid=9&a=2", false },
        { "query trimmed", [](ScanSettings& s) { s.trimQuery = true; }, "http://a.test/p?x=1", "http://a.test/p?y=2",
            true },
        { "case matters", {}, "http://a.test/P", "http://a.test/p", false },
    };
    for (const Case& c : cases) {
        StoreBench bench(c.settings);
        const ScanLinkStore::FiledLink first = bench.file(QString::fromLatin1(c.first));
        ASSERT_EQ(first.filed, ScanLinkStore::Filed::Created) << c.name;
        const ScanLinkStore::FiledLink second = bench.file(QString::fromLatin1(c.second));
        EXPECT_EQ(second.filed, c.same ? ScanLinkStore::Filed::Known : ScanLinkStore::Filed::Created) << c.name;
        EXPECT_EQ(second.record == first.record, c.same) << c.name;
        EXPECT_EQ(bench.store.records().instanceCount(), 2u) << c.name;
    }
}

// What a filed link leaves behind: a declined link nothing, a known one past its occurrence
// limit nothing more, a new one a record one step further from home with the occurrence.
TEST(ScanLinkStore, FilingOutcomes)
{
    StoreBench bench([](ScanSettings& s) {
        s.limitOccurrences = true;
        s.occurrencesLimit = 1;
    });
    EXPECT_EQ(bench.file(QStringLiteral("http://a.test/declined"), false).filed, ScanLinkStore::Filed::Declined);
    EXPECT_EQ(bench.store.records().urlCount(), 1u);
    EXPECT_EQ(bench.store.find(QStringLiteral("http://a.test/declined"), nullptr, true, bench.rules().lookup), nullptr);

    const ScanLinkStore::FiledLink made = bench.file(QStringLiteral("http://a.test/x"));
    ASSERT_EQ(made.filed, ScanLinkStore::Filed::Created);
    EXPECT_EQ(made.record->getDistanceFromHome(), 1);
    EXPECT_EQ(made.record->getLinkUrl(), QStringLiteral("http://a.test/x"));
    ASSERT_EQ(made.record->getInboundInstances().size(), 1);
    EXPECT_EQ(made.record->getInboundInstances().first()->parent(), bench.page);

    EXPECT_EQ(bench.file(QStringLiteral("http://a.test/x")).filed, ScanLinkStore::Filed::Known);
    EXPECT_EQ(bench.file(QStringLiteral("http://a.test/x")).filed, ScanLinkStore::Filed::OverLimit);
    EXPECT_EQ(made.record->getInboundInstances().size(), 2);
}

// The on-page text of a link follows the limit of the scan that filed it: two windows with
// different limits (and whatever the shared defaults hold) each show their own.
TEST(ScanLinkStore, OnPageTextFollowsTheScansOwnLimit)
{
    struct Case {
        bool limit;
        std::int64_t occurrencesLimit;
        const char* text;
    };
    const Case cases[] = {
        { true, 1, ">1 instances over more than one page" },
        { true, 2, ">2 instances over more than one page" },
        { true, 4, "4 instances over more than one page" },
        { false, 1, "4 instances over more than one page" },
    };
    std::vector<std::unique_ptr<StoreBench>> windows;
    for (const Case& c : cases) {
        windows.push_back(std::make_unique<StoreBench>([&c](ScanSettings& s) {
            s.limitOccurrences = c.limit;
            s.occurrencesLimit = c.occurrencesLimit;
        }));
        for (int i = 0; i < 4; ++i)
            windows.back()->file(QStringLiteral("http://a.test/x"));
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const KstvUrl* record
            = windows[i]->store.find(QStringLiteral("http://a.test/x"), nullptr, true, windows[i]->rules().lookup);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getOnPageUrl(ModelSettings {}), QLatin1String(cases[i].text)) << i;
    }
}

// A page found later by a shorter way lowers the distance of what it links to, whatever order
// the answers came in.
TEST(ScanLinkStore, ShorterWayLowersDistances)
{
    StoreBench bench;
    KstvUrl* far = bench.store.createRecord();
    far->setDistanceFromHome(5);
    const QString text;
    const ScanLinkStore::FiledLink child = bench.store.fileLink(*far,
        { QStringLiteral("http://a.test/child"), true, text, {}, {}, {} }, bench.rules(), [](bool&) { return true; });
    ASSERT_EQ(child.record->getDistanceFromHome(), 6);
    bench.store.addOccurrence(bench.page, far, text, {}, {}, {});
    EXPECT_EQ(far->getDistanceFromHome(), 1);
    EXPECT_EQ(child.record->getDistanceFromHome(), 2);
}
