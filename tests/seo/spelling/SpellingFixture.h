#pragma once

#include "TestSupport.h"

#include "model/KstvUrl.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/SpellChecker.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/// Spelling with the small test dictionary "xx_TEST" (a few dozen English words, see data/), in
/// an isolated home so learned words go to a temporary personal word list. Words a test learns
/// are forgotten again at its end.
class SpellingFixture : public ::testing::Test {
public:
    static QByteArray pageBytes(const QString& text)
    {
        return "<html><head><title>t</title></head><body><p>" + text.toUtf8()
            + "</p><a href=\"x.html\"></a></body></html>";
    }

protected:
    SpellingFixture()
    {
        Log::setDefaults(&defaults);
        Log::setFilePath({});
        SpellChecker::addDictionaryFolder(QStringLiteral(SPELLING_TEST_DICTIONARIES));
        EXPECT_TRUE(SpellChecker::setLanguage(QStringLiteral("xx_TEST")));
    }

    ~SpellingFixture() override
    {
        for (const QString& word : std::as_const(learned))
            (void)SpellChecker::unlearnWord(word);
        SpellChecker::setLanguage(QStringLiteral("en_US"));
        Log::setDefaults(nullptr);
    }

    /// Learns a word for this test only.
    void learn(const QString& word)
    {
        ASSERT_TRUE(SpellChecker::learnWord(word).ok());
        learned.append(word);
    }
    /// Marks a word as learned elsewhere during the test, so it is forgotten at the end.
    void forgetAtEnd(const QString& word) { learned.append(word); }

    /// A page as the crawl leaves it: its URL, the content it kept (its text in a paragraph, since
    /// the parser reads pages with links only, so an empty one follows) and its counts.
    KstvUrl* page(const QString& url, const QString& text = {}, std::int64_t spelling = 0, std::int64_t grammar = 0)
    {
        auto record = std::make_unique<KstvUrl>();
        record->setLinkUrlTrimQuery(url, false);
        record->setActualLinkUrl();
        if (!text.isNull())
            record->setData(pageBytes(text));
        record->setSpellingCount(spelling);
        record->setGrammarCount(grammar);
        pages.push_back(std::move(record));
        return pages.back().get();
    }

    TestSupport::IsolatedHome home;
    Defaults defaults;
    QStringList learned;
    std::vector<std::unique_ptr<KstvUrl>> pages;
};
