#include "platform/SpellChecker.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

// The installed English dictionary is offered under a readable name.
TEST(SpellChecker, ListsLanguages)
{
    EXPECT_TRUE(SpellChecker::availableLanguages().contains(QStringLiteral("en_US")));
    EXPECT_EQ(SpellChecker::displayName(QStringLiteral("en_US")), QStringLiteral("English (United States)"));
    EXPECT_FALSE(SpellChecker::setLanguage(QStringLiteral("xx_NOPE")));
    EXPECT_EQ(SpellChecker::language(), QStringLiteral("en_US"));
}

// Misspellings come one after another from a position, in UTF-16 units, skipping numbers, words
// with digits, scheme names and words that began before the position; a host name stays one word
// so callers can recognise it.
TEST(SpellChecker, FindsMisspellingsFromAPosition)
{
    SpellChecker& checker = SpellChecker::forCurrentThread();
    // The emoji takes two UTF-16 units, so ranges after it show whether units are counted.
    const QString text = QStringLiteral("\U0001F600 This sentance has 42 erors, abc123 and http://example.com links.");
    const auto first = checker.nextMisspelling(text, 0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(text.mid(first->location, first->length), QStringLiteral("sentance"));
    EXPECT_EQ(first->location, 8);

    const auto second = checker.nextMisspelling(text, first->end());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(text.mid(second->location, second->length), QStringLiteral("erors"));

    // Starting inside "erors" skips it.
    const auto third = checker.nextMisspelling(text, second->location + 1);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(text.mid(third->location, third->length), QStringLiteral("example.com"));
    EXPECT_FALSE(checker.nextMisspelling(text, third->end()).has_value());

    EXPECT_FALSE(checker.nextMisspelling(QString(), 0).has_value());
    EXPECT_FALSE(checker.nextMisspelling(text, text.size()).has_value());
}

// Guesses offer the right word; a learned word is accepted on every thread and kept in the file.
TEST(SpellChecker, GuessesAndLearns)
{
    TestSupport::IsolatedHome home;
    SpellChecker& checker = SpellChecker::forCurrentThread();
    EXPECT_TRUE(checker.guesses(QStringLiteral("sentance")).contains(QStringLiteral("sentence")));

    const QString word = QStringLiteral("Tarvelinish");
    EXPECT_FALSE(checker.isCorrect(word));
    ASSERT_TRUE(SpellChecker::learnWord(word).ok());
    EXPECT_TRUE(checker.isCorrect(word));
    bool otherThreadAccepts = false;
    QThread* thread = QThread::create([&] { otherThreadAccepts = SpellChecker::forCurrentThread().isCorrect(word); });
    thread->start();
    thread->wait();
    delete thread;
    EXPECT_TRUE(otherThreadAccepts);

    QFile file(SpellChecker::personalWordListPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Tarvelinish\n");

    ASSERT_TRUE(SpellChecker::unlearnWord(word).ok());
    EXPECT_FALSE(checker.isCorrect(word));
    EXPECT_FALSE(SpellChecker::learnWord(QStringLiteral("two\nwords")).ok());
}

// Threads whose checkers are made and destroyed at the same moment (a recount worker ending while
// another thread loads or drops its own). A UTF-8 dictionary shares a process-wide table inside
// hunspell; unguarded, it is freed twice or while in use, and correct words come out misspelled.
TEST(SpellChecker, ThreadsMakeAndDropCheckersAtOnce)
{
    TestSupport::IsolatedHome home;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // Small, so a checker is made in microseconds and the threads overlap often.
    ASSERT_TRUE(write(QStringLiteral("xx_THREADS.aff"), "SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyz\n"));
    ASSERT_TRUE(write(QStringLiteral("xx_THREADS.dic"), "3\ncat\ndog\nüber\n"));
    SpellChecker::addDictionaryFolder(folder.path());
    ASSERT_TRUE(SpellChecker::setLanguage(QStringLiteral("xx_THREADS")));

    std::atomic<int> wrong { 0 };
    std::atomic<bool> done { false };
    // Each spawner starts short-lived threads one after another: a checker made, used, destroyed.
    std::vector<std::thread> spawners;
    for (int i = 0; i < 4; ++i) {
        spawners.emplace_back([&] {
            while (!done.load()) {
                std::thread([&] {
                    SpellChecker& checker = SpellChecker::forCurrentThread();
                    if (!checker.isCorrect(QStringLiteral("Über")) || checker.isCorrect(QStringLiteral("cta")))
                        ++wrong;
                }).join();
            }
        });
    }
    // Meanwhile unlearning makes the main thread's checker load its dictionary afresh.
    for (int reload = 0; reload < 100; ++reload) {
        ASSERT_TRUE(SpellChecker::learnWord(QStringLiteral("zorp")).ok());
        ASSERT_TRUE(SpellChecker::unlearnWord(QStringLiteral("zorp")).ok());
        EXPECT_FALSE(SpellChecker::forCurrentThread().isCorrect(QStringLiteral("zorp")));
    }
    done.store(true);
    for (std::thread& spawner : spawners)
        spawner.join();
    EXPECT_EQ(wrong.load(), 0);
    SpellChecker::setLanguage(QStringLiteral("en_US"));
}
