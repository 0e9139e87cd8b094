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

// Fragments without a closing full stop (menus, headings), over-long sentences and sentences after
// the deadline are not judged.
TEST(GrammarChecker, SkipsFragments)
{
    GrammarChecker& checker = GrammarChecker::forCurrentThread();
    EXPECT_FALSE(checker.nextIssue(QStringLiteral("Home About the of Contact"), 0).has_value());
    QString longSentence;
    for (int i = 0; i < 40; ++i)
        longSentence += QStringLiteral("of ");
    longSentence += QStringLiteral("the.");
    EXPECT_FALSE(checker.nextIssue(longSentence, 0).has_value());
    EXPECT_FALSE(checker.nextIssue(QStringLiteral("The dog the ran quickly of."), 0, QDeadlineTimer(0)).has_value());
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
