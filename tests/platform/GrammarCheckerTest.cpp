#include "platform/GrammarChecker.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

// A grammatical sentence gives no issue; a broken one is one issue covering the sentence, with
// the words that could not be linked as details.
TEST(GrammarChecker, ReportsSentencesThatDoNotParse)
{
    ASSERT_TRUE(GrammarChecker::isAvailable());
    GrammarChecker& checker = GrammarChecker::forCurrentThread();
    EXPECT_FALSE(checker.nextIssue(QStringLiteral("The cat sat on the mat."), 0).has_value());

    const QString text = QStringLiteral("The cat sat on the mat. The dog the ran quickly of.");
    const auto issue = checker.nextIssue(text, 0);
    ASSERT_TRUE(issue.has_value());
    EXPECT_EQ(text.mid(issue->range.location, issue->range.length), QStringLiteral("The dog the ran quickly of."));
    EXPECT_EQ(issue->range.end(), text.size());
    EXPECT_FALSE(issue->description.isEmpty());
    for (const GrammarDetail& detail : issue->details)
        EXPECT_TRUE(issue->range.location <= detail.range.location && detail.range.end() <= issue->range.end());

    EXPECT_FALSE(checker.nextIssue(text, issue->range.end()).has_value());
}

// Fragments without a closing full stop (menus, headings) and over-long sentences are not judged;
// nor is any sentence once the sentences allowed are used up.
TEST(GrammarChecker, SkipsFragments)
{
    GrammarChecker& checker = GrammarChecker::forCurrentThread();
    EXPECT_FALSE(checker.nextIssue(QStringLiteral("Home About the of Contact"), 0).has_value());
    QString longSentence;
    for (int i = 0; i < GrammarChecker::maxWordsPerSentence; ++i)
        longSentence += QStringLiteral("of ");
    longSentence += QStringLiteral("the.");
    bool skipped = false;
    EXPECT_FALSE(checker.nextIssue(longSentence, 0, nullptr, &skipped).has_value());
    EXPECT_TRUE(skipped);
    int none = 0;
    skipped = false;
    EXPECT_FALSE(checker.nextIssue(QStringLiteral("The dog the ran quickly of."), 0, &none, &skipped).has_value());
    EXPECT_TRUE(skipped);
}

// A count depends on the text alone: the same long text gives the same count, and the same
// partial flag, on every run; a text within the limits is counted whole.
TEST(GrammarChecker, CountsTheSameOnEveryRun)
{
    GrammarChecker& checker = GrammarChecker::forCurrentThread();
    const GrammarCount small = checker.countIssues(QStringLiteral("The cat sat on the mat. The dog the ran quickly of."));
    EXPECT_EQ(small.issues, 1);
    EXPECT_FALSE(small.partial);

    const QString text = QStringLiteral("The cat sat on the mat. The dog the ran quickly of. ").repeated(6);
    const GrammarCount first = checker.countIssues(text, 8);
    const GrammarCount second = checker.countIssues(text, 8);
    EXPECT_EQ(first.issues, second.issues);
    // Half the sentences judged are broken: the count stops at the limit, and says so.
    EXPECT_EQ(first.issues, 4);
    EXPECT_TRUE(first.partial);
    EXPECT_TRUE(second.partial);
}

// Threads share the dictionary and check at the same time, each finding the same issue.
TEST(GrammarChecker, ChecksOnSeveralThreadsAtOnce)
{
    ASSERT_TRUE(GrammarChecker::isAvailable());
    const QString text = QStringLiteral("The cat sat on the mat. The dog the ran quickly of. We went home.");
    std::atomic<int> found { 0 };
    std::vector<QThread*> threads;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(QThread::create([&] {
            for (int j = 0; j < 3; ++j) {
                const auto issue = GrammarChecker::forCurrentThread().nextIssue(text, 0);
                if (issue && issue->range.location == 24)
                    ++found;
            }
        }));
        threads.back()->start();
    }
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(found.load(), 12);
}
