#include "SpellingFixture.h"

#include "HeldPage.h"

#include "platform/GrammarChecker.h"
#include "seo/spelling/SpellingReview.h"

#include <QSignalSpy>
#include <QTimer>

#include <atomic>

class SpellingReviewTest : public SpellingFixture {
protected:
    /// Opens the review of a page whose kept content holds `text`.
    void open(const QString& text, const std::optional<QString>& word = std::nullopt)
    {
        review.showForPageForWord({ QStringLiteral("http://127.0.0.1/page"), pageBytes(text) }, word);
        ASSERT_EQ(review.state(), SpellingReview::State::Open);
    }

    SpellingReview review;
    QSignalSpy beeps { &review, &SpellingReview::beep };
};

// A review of one word steps through that word's occurrences only, from "1 of 3" to "3 of 3",
// with a beep beyond either end, and the mode cannot be changed.
TEST_F(SpellingReviewTest, StepsThroughOneWord)
{
    open(QStringLiteral("blik zorp frum glet zorp wibe quon trel zorp snod"), QStringLiteral("zorp"));
    EXPECT_FALSE(review.modeChoiceEnabled());
    EXPECT_EQ(review.spellingCount(), 3);
    QStringList seen { review.infoText() };
    EXPECT_EQ(review.currentWord(), QStringLiteral("zorp"));
    review.next();
    seen.append(review.infoText());
    review.next();
    seen.append(review.infoText());
    EXPECT_EQ(seen, (QStringList { "1 of 3", "2 of 3", "3 of 3" }));
    EXPECT_EQ(review.currentWord(), QStringLiteral("zorp"));
    EXPECT_EQ(beeps.count(), 0);
    review.next();
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(review.infoText(), "3 of 3");

    review.previous();
    review.previous();
    EXPECT_EQ(review.infoText(), "1 of 3");
    EXPECT_EQ(review.selectionStart(), 3 + 5);
    review.previous();
    EXPECT_EQ(beeps.count(), 2);
    // After stepping back, the next step finds the second occurrence again.
    review.next();
    EXPECT_EQ(review.infoText(), "2 of 3");
    EXPECT_EQ(review.selectionStart(), 3 + 20);
}

// The extract shows up to 25 UTF-16 units on each side of the error between dots, line breaks as
// spaces, with the error selected; an error at the very start has nothing before it.
TEST_F(SpellingReviewTest, ExtractAroundTheError)
{
    open(QStringLiteral("The cat sat on the mat and\nthe dog ran home zorp see\r\nmore text here, five."));
    const QString& content = review.textContent();
    const qsizetype at = content.indexOf("zorp");
    ASSERT_GT(at, 25);
    EXPECT_EQ(review.extractText(), "..." + content.mid(at - 25, 54) + "...");
    EXPECT_EQ(review.extractText(), "...mat and the dog ran home zorp see more text here, five...");
    EXPECT_EQ(review.selectionStart(), 28);
    EXPECT_EQ(review.selectionLength(), 4);
    EXPECT_EQ(review.extractText().mid(review.selectionStart(), review.selectionLength()), "zorp");

    open(QStringLiteral("zorp the cat"));
    EXPECT_EQ(review.extractText(), "...zorp the cat...");
    EXPECT_EQ(review.selectionStart(), 3);
}

// Learning the third of five misspellings shows what is now the third of four, and the spelling
// view is told the word learned, not the word now shown.
TEST_F(SpellingReviewTest, LearningReturnsToTheSamePosition)
{
    forgetAtEnd(QStringLiteral("glet"));
    open(QStringLiteral("blik frum glet wibe quon"));
    review.next();
    review.next();
    ASSERT_EQ(review.infoText(), "3 of 5");
    ASSERT_EQ(review.currentWord(), QStringLiteral("glet"));
    QSignalSpy learned(&review, &SpellingReview::didLearnWord);
    review.learnSpelling();
    EXPECT_EQ(review.infoText(), "3 of 4");
    EXPECT_EQ(review.currentWord(), QStringLiteral("wibe"));
    ASSERT_EQ(learned.count(), 1);
    EXPECT_EQ(learned.first().first().value<std::optional<QString>>(), QStringLiteral("glet"));
    EXPECT_TRUE(SpellChecker::hasLearnedWord(QStringLiteral("glet")));
    EXPECT_EQ(beeps.count(), 0);
}

// A page without errors says so (spelled right), and Next and Previous only beep.
TEST_F(SpellingReviewTest, NoErrors)
{
    open(QStringLiteral("The cat sat on the mat."));
    EXPECT_EQ(review.infoText(), "No spelling errors found on this page");
    EXPECT_EQ(review.extractText(), "");
    EXPECT_TRUE(review.suggestions().isEmpty());
    review.next();
    review.previous();
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_EQ(review.infoText(), "No spelling errors found on this page");
}

// Grammar mode selects the whole flagged sentence, lists its descriptions and cannot learn;
// switching back starts again at the first misspelling.
TEST_F(SpellingReviewTest, GrammarMode)
{
    SpellChecker::setLanguage(QStringLiteral("en_US"));
    if (!GrammarChecker::isAvailable())
        GTEST_SKIP() << "no grammar dictionary";
    open(QStringLiteral("The cat sat on the mat. The dog the ran quickly of. Teh end is near."));
    review.switchMode(SpellingReview::Mode::Grammar);
    EXPECT_FALSE(review.learnEnabled());
    EXPECT_EQ(
        review.extractText().mid(review.selectionStart(), review.selectionLength()), "The dog the ran quickly of.");
    EXPECT_FALSE(review.suggestions().isEmpty());
    EXPECT_FALSE(review.suggestions().first().isEmpty());
    review.switchMode(SpellingReview::Mode::Spelling);
    EXPECT_EQ(review.currentWord(), QStringLiteral("Teh"));
    EXPECT_TRUE(review.suggestions().contains("The")) << review.suggestions().join(',').toStdString();
}

// A page without kept content is fetched on a worker: the review is busy at once, the event loop
// keeps running while the server holds the answer, and the page opens when it arrives. A page that
// cannot be read opens nothing.
TEST_F(SpellingReviewTest, FetchesWithoutStallingTheEventLoop)
{
    ScriptedHttpServer server;
    std::atomic<bool> released { false };
    routeHeldPage(server, "/slow", released, pageBytes("teh zorp"));
    ASSERT_TRUE(server.start());

    QSignalSpy opened(&review, &SpellingReview::opened);
    review.showForPageForWord({ server.url("/slow"), {} }, std::nullopt);
    EXPECT_EQ(review.state(), SpellingReview::State::Loading);
    bool ticked = false;
    QTimer::singleShot(1, [&] { ticked = true; });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return ticked && server.requestCount("/slow") == 1; }));
    EXPECT_EQ(review.state(), SpellingReview::State::Loading);
    released.store(true);
    ASSERT_TRUE(opened.wait(30000));
    EXPECT_EQ(review.infoText(), "1 of 2");
    EXPECT_EQ(review.url(), server.url("/slow"));

    QSignalSpy failed(&review, &SpellingReview::openFailed);
    review.showForPageForWord({ server.url("/missing"), {} }, std::nullopt);
    ASSERT_TRUE(failed.wait(30000));
    EXPECT_EQ(review.state(), SpellingReview::State::Failed);
    EXPECT_EQ(review.infoText(), "");
    review.next();
    EXPECT_EQ(beeps.count(), 0);
}
