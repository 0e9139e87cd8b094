#include "SpellingFixture.h"

#include "seo/spelling/SpellingCountUpdator.h"
#include "seo/spelling/TrvlnSpellingManager.h"

#include <QSignalSpy>

namespace {

using Checks = TrvlnSpellingManager::Checks;

QStringList urlsOf(TrvlnSpellingManager& manager)
{
    QStringList urls;
    for (int row = 0; row < manager.pageRowCount(); ++row)
        urls.append(manager.pageAtRow(row)->getActualurl());
    return urls;
}

} // namespace

class SpellingManagerTest : public SpellingFixture {
protected:
    SpellingManagerTest()
    {
        manager.setDefaults(&defaults);
        manager.setChecks([this] { return checks; });
    }

    /// Pages a (2 spelling errors), b (grammar only), c (none) and d (1 spelling error, already
    /// reviewed), with the words apple on a, Banana on a, b and c, cherry on b.
    void loadScan()
    {
        a = page(QStringLiteral("http://127.0.0.1/a"), QStringLiteral("apple Banana"), 2, 0);
        b = page(QStringLiteral("http://127.0.0.1/b"), QStringLiteral("Banana cherry"), 0, 1);
        c = page(QStringLiteral("http://127.0.0.1/c"), QStringLiteral("Banana"), 0, 0);
        d = page(QStringLiteral("http://127.0.0.1/d"), QStringLiteral("zorp"), 1, 0);
        d->setSpellingReviewed(true);
        manager.clear();
        manager.setCollection({ a, b, c, d });
        manager.setMisspelledWordDictionary({ { QStringLiteral("cherry"), { b } },
            { QStringLiteral("Banana"), { a, b, c } }, { QStringLiteral("apple"), { a } } });
    }

    Checks checks { true, true };
    SpellingCountUpdator updator;
    TrvlnSpellingManager manager { updator };
    KstvUrl* a = nullptr;
    KstvUrl* b = nullptr;
    KstvUrl* c = nullptr;
    KstvUrl* d = nullptr;
};

// The by-page table lists the unreviewed pages with errors; the counts and fields count every page
// with errors, reviewed or not.
TEST_F(SpellingManagerTest, PageListAndCounts)
{
    loadScan();
    EXPECT_EQ(urlsOf(manager), (QStringList { a->getActualurl(), b->getActualurl() }));
    EXPECT_EQ(manager.spellingPagesCount(), 2);
    EXPECT_EQ(manager.grammarPagesCount(), 1);
    const TrvlnSpellingManager::InfoFields& info = manager.infoFields();
    EXPECT_EQ(info.pagesFound, "4");
    EXPECT_EQ(info.spelling, (TrvlnSpellingManager::CountField { "2", true }));
    EXPECT_EQ(info.grammar, (TrvlnSpellingManager::CountField { "1", true }));
    EXPECT_TRUE(manager.dataAvailableForSpelling());

    // Spelling on, grammar off: the grammar-only page stays, its grammar cell is empty.
    checks = { true, false };
    manager.setCollection({ a, b, c, d });
    EXPECT_EQ(urlsOf(manager).size(), 2);
    EXPECT_EQ(manager.pageCellText(*b, "grammar"), "");
    EXPECT_EQ(manager.pageCellText(*b, "spelling"), "0");
    EXPECT_EQ(manager.infoFields().grammar, (TrvlnSpellingManager::CountField { "Not checked", false }));

    // Both off: no rows, both fields "Not checked" in the good colour; the words stay.
    checks = { false, false };
    manager.setCollection({ a, b, c, d });
    EXPECT_EQ(manager.pageRowCount(), 0);
    EXPECT_EQ(manager.infoFields().spelling, (TrvlnSpellingManager::CountField { "Not checked", false }));
    EXPECT_EQ(manager.words().size(), 3);

    manager.clear();
    EXPECT_EQ(manager.pageRowCount(), 0);
    EXPECT_TRUE(manager.words().isEmpty());
    EXPECT_FALSE(manager.dataAvailableForSpelling());
}

// Closing the review marks the page selected in the by-page table whenever
// "removeWhenSpellingReviewed" holds a value, stored or registered (start-up registers NO and
// nothing sets it); the page then leaves the table and stays in the counts.
TEST_F(SpellingManagerTest, ReviewedPageLeavesTableWhenAsked)
{
    enum class Value { Stored, Registered, None };
    const struct {
        QVariant setting;
        Value where;
        std::optional<int> selectedRow;
        bool marked;
    } cases[] = {
        { true, Value::Stored, 0, true },
        { false, Value::Stored, 0, true },
        { false, Value::Registered, 0, true },
        { QVariant(), Value::None, 0, false },
        { true, Value::Stored, std::nullopt, false },
        { true, Value::Stored, 5, false },
    };
    for (const auto& c : cases) {
        Defaults own;
        manager.setDefaults(&own);
        loadScan();
        if (c.where == Value::Stored)
            own.set(QStringLiteral("removeWhenSpellingReviewed"), c.setting);
        else if (c.where == Value::Registered)
            own.registerDefaults({ { QStringLiteral("removeWhenSpellingReviewed"), c.setting } });
        QSignalSpy reloads(&manager, &TrvlnSpellingManager::pagesChanged);
        manager.spellingDiallogDidFinishReviewing(c.selectedRow);
        EXPECT_EQ(a->spellingReviewed(), c.marked) << c.setting.toString().toStdString() << " " << int(c.where);
        EXPECT_EQ(manager.pageRowCount(), c.marked ? 1 : 2);
        EXPECT_EQ(reloads.count(), c.marked ? 1 : 0);
        EXPECT_EQ(manager.spellingPagesCount(), 2);
        manager.setDefaults(&defaults);
    }
}

// Words list in dictionary order ignoring case, each with the number of its pages; page rows show
// the page's URL; the outline's rows follow what is expanded.
TEST_F(SpellingManagerTest, WordsInDictionaryOrder)
{
    loadScan();
    EXPECT_EQ(manager.words(), (QStringList { "apple", "Banana", "cherry" }));
    EXPECT_EQ(manager.wordCellText("apple", TrvlnSpellingManager::urlColumn), "occurs on 1 page");
    EXPECT_EQ(manager.wordCellText("Banana", TrvlnSpellingManager::urlColumn), "occurs on 3 pages");
    EXPECT_EQ(manager.wordCellText("Banana", TrvlnSpellingManager::wordColumn), "Banana");
    EXPECT_EQ(manager.pageRowCellText(*a, TrvlnSpellingManager::urlColumn), a->getActualurl());
    EXPECT_EQ(manager.pageRowCellText(*a, TrvlnSpellingManager::wordColumn), "");

    const OutlineExportSource& outline = manager.wordOutline();
    EXPECT_EQ(outline.numberOfRows(), 3);
    manager.setExpanded("Banana", true);
    EXPECT_EQ(outline.numberOfRows(), 6);
    EXPECT_TRUE(outline.isRowExpandable(1));
    EXPECT_FALSE(outline.isRowExpandable(3));
    EXPECT_EQ(outline.cellText(3, TrvlnSpellingManager::urlColumn), b->getActualurl());
    manager.expandAllButton();
    EXPECT_EQ(outline.numberOfRows(), 8);
    manager.collapseAllButton();
    EXPECT_EQ(outline.numberOfRows(), 3);

    // A word found twice on one page lists that page twice.
    manager.setMisspelledWords(MisspelledWords({ { QStringLiteral("zorp"), { d, d } } }));
    EXPECT_EQ(manager.wordCellText("zorp", TrvlnSpellingManager::urlColumn), "occurs on 2 pages");
}

// Learning a word takes it out of the outline at once and recounts its pages once; the page list
// and the count fields follow when the recount ends. Removing without learning does the same
// without teaching the checker, and a word no longer there changes nothing.
TEST_F(SpellingManagerTest, LearningWordsRecountsTheirPages)
{
    a = page(QStringLiteral("http://127.0.0.1/a"), QStringLiteral("The cat sat on teh mat."), 1);
    b = page(QStringLiteral("http://127.0.0.1/b"), QStringLiteral("teh zorp"), 2);
    c = page(QStringLiteral("http://127.0.0.1/c"), QStringLiteral("zorp"), 1);
    manager.setCollection({ a, b, c });
    manager.setMisspelledWords(
        MisspelledWords({ { QStringLiteral("teh"), { a, b } }, { QStringLiteral("zorp"), { b, c } } }));
    QSignalSpy finished(&updator, &SpellingCountUpdator::spellingRunnerDidFinish);
    QSignalSpy recounted(&updator, &SpellingCountUpdator::pageRecounted);
    forgetAtEnd(QStringLiteral("teh"));

    manager.learnAllSelected({ QStringLiteral("teh") });
    EXPECT_TRUE(SpellChecker::hasLearnedWord(QStringLiteral("teh")));
    EXPECT_EQ(manager.words(), (QStringList { "zorp" }));
    EXPECT_EQ(manager.pageRowCount(), 3);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(recounted.count(), 2);
    EXPECT_EQ(a->getSpellingCount(), 0);
    EXPECT_EQ(b->getSpellingCount(), 1);
    EXPECT_EQ(urlsOf(manager), (QStringList { b->getActualurl(), c->getActualurl() }));
    EXPECT_EQ(manager.infoFields().spelling.text, "2");

    manager.removeWithoutLearning({ QStringLiteral("zorp"), QStringLiteral("gone") });
    EXPECT_FALSE(SpellChecker::hasLearnedWord(QStringLiteral("zorp")));
    EXPECT_TRUE(manager.words().isEmpty());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(b->getSpellingCount(), 1);
    EXPECT_EQ(c->getSpellingCount(), 1);
}

// The review is opened for the page of a by-page row (all its errors) or for a page under a word
// (that word only); a word row opens nothing.
TEST_F(SpellingManagerTest, ReviewRequests)
{
    loadScan();
    const auto byPage = manager.reviewForPageRow(1);
    ASSERT_TRUE(byPage);
    EXPECT_EQ(byPage->page, b);
    EXPECT_EQ(byPage->url, b->getActualLinkUrl());
    EXPECT_FALSE(byPage->word);
    EXPECT_FALSE(manager.reviewForPageRow(2));

    const auto byWord = manager.reviewForWordRow("Banana", c);
    ASSERT_TRUE(byWord);
    EXPECT_EQ(byWord->word, QStringLiteral("Banana"));
    EXPECT_EQ(byWord->url, c->getActualurl());
    EXPECT_FALSE(manager.reviewForWordRow("Banana", nullptr));
}
