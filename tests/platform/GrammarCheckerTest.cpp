#include "RunOnSentences.h"
#include "TestSupport.h"

#include "platform/GrammarChecker.h"
#include "platform/TextCheckGate.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

/// A count of `text` on a thread of its own, through `gate`.
class CountOnThread {
public:
    CountOnThread(const QString& text, const TextCheckGate* gate)
        : m_thread(QThread::create([this, text, gate] {
            m_count = GrammarChecker::forCurrentThread().countIssues(text, GrammarChecker::maxSentencesPerText, gate);
            m_done = true;
        }))
    {
        m_thread->start();
    }
    ~CountOnThread() { m_thread->wait(); }

    bool done() const { return m_done; }
    bool waitForEnd(std::chrono::milliseconds limit)
    {
        return TestSupport::waitUntil([this] { return done(); }, limit);
    }
    /// Read only once `done()`.
    GrammarCount count() const { return m_count; }

private:
    std::atomic<bool> m_done { false };
    GrammarCount m_count;
    std::unique_ptr<QThread> m_thread;
};

} // namespace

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
    const GrammarCount small
        = checker.countIssues(QStringLiteral("The cat sat on the mat. The dog the ran quickly of."));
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

// Sentences within the word limit that do not parse, glued to brackets and quotes, are each one
// issue and cost a count a fraction of a second; their details are bounded too (an issue found
// by a walk may have none). The search for unlinked words used to take minutes and gigabytes for
// each of them.
TEST(GrammarChecker, LongRunOnSentencesAreCountedQuickly)
{
    const QString text = runOnSentences(8);
    TextCheckGate gate;
    CountOnThread counting(text, &gate);
    const bool ended = counting.waitForEnd(60s);
    // A count that has not ended is stopped, so the test never waits on it for long.
    gate.close();
    ASSERT_TRUE(ended);
    EXPECT_EQ(counting.count().issues, 8);
    EXPECT_FALSE(counting.count().partial);

    GrammarChecker& checker = GrammarChecker::forCurrentThread();
    const std::optional<GrammarIssue> issue = checker.nextIssue(text, 0);
    ASSERT_TRUE(issue.has_value());
    EXPECT_EQ(issue->range.location, 0);
    EXPECT_LE(issue->details.size(), GrammarChecker::maxUnlinkedWords);
}

// A held gate stops a count between sentences until it opens; a closed one ends it at once,
// partial, and every count that passes it later.
TEST(GrammarChecker, GateHoldsAndEndsACount)
{
    const QString text = QStringLiteral("The cat sat on the mat. The dog the ran quickly of. ").repeated(10);
    const struct {
        const char* name;
        bool closeInsteadOfOpen;
        qint64 issues;
        bool partial;
    } cases[] = {
        { "opened", false, 10, false },
        { "closed", true, 0, true },
    };
    for (const auto& c : cases) {
        TextCheckGate gate;
        gate.hold();
        CountOnThread counting(text, &gate);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return gate.waitingChecks() == 1; }, 60s)) << c.name;
        EXPECT_FALSE(counting.done()) << c.name;
        if (c.closeInsteadOfOpen)
            gate.close();
        else
            gate.open();
        ASSERT_TRUE(counting.waitForEnd(60s)) << c.name;
        EXPECT_EQ(counting.count().issues, c.issues) << c.name;
        EXPECT_EQ(counting.count().partial, c.partial) << c.name;
    }

    TextCheckGate closed;
    closed.close();
    closed.hold();
    closed.open();
    EXPECT_TRUE(closed.isClosed()) << "nothing opens a closed gate";
    const GrammarCount none
        = GrammarChecker::forCurrentThread().countIssues(text, GrammarChecker::maxSentencesPerText, &closed);
    EXPECT_EQ(none.issues, 0);
    EXPECT_TRUE(none.partial);
}
