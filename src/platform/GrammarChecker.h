#pragma once

#include "platform/TextSpan.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

/// One word or phrase of a grammar issue, with what is wrong with it.
struct GrammarDetail {
    TextSpan range;
    QString description;
};

/// A sentence the grammar does not accept.
struct GrammarIssue {
    /// The sentence, trimmed, in the checked text.
    TextSpan range;
    QString description;
    /// The words that could not be linked to the rest of the sentence; may be empty.
    QList<GrammarDetail> details;
};

/// How far a count of a text's issues went.
struct GrammarCount {
    qint64 issues = 0;
    /// Some sentences were not judged: more than `maxSentencesPerText`, or longer than
    /// `maxWordsPerSentence` words.
    bool partial = false;
};

/// English grammar through Link Grammar, sentence by sentence. A sentence is checked only when it
/// ends with ".", "!" or "?" and holds 2 to `maxWordsPerSentence` words, so menus, headings and
/// run-on navigation text are not reported; a sentence that can only be parsed by leaving words
/// unlinked is one issue. The limits are counts, never times, so a text gives the same answer on
/// every run and every machine. One checker per thread; the dictionary is shared.
class GrammarChecker {
public:
    GrammarChecker(const GrammarChecker&) = delete;
    GrammarChecker& operator=(const GrammarChecker&) = delete;
    ~GrammarChecker();

    /// The calling thread's checker.
    static GrammarChecker& forCurrentThread();
    /// Whether the English dictionary could be loaded.
    static bool isAvailable();
    /// Whether texts in the spelling language `language` ("en_GB") can be checked: English only.
    static bool supportsLanguage(const QString& language);

    /// Longer sentences than any ordinary prose uses are run-on text (menus, lists, footers).
    static constexpr int maxWordsPerSentence = 40;
    /// Enough for a long article; counting runs on the crawl's thread, a sentence costs tens of
    /// milliseconds.
    static constexpr int maxSentencesPerText = 100;

    /// The first issue in a sentence that starts at or after `from`; none when there is none.
    /// With `sentencesLeft`, each sentence judged uses one, and none is judged once it is 0.
    /// With `skipped`, it is set when a sentence was passed over for its length.
    std::optional<GrammarIssue> nextIssue(
        QStringView text, qsizetype from, int* sentencesLeft = nullptr, bool* skipped = nullptr);

    /// The issues of the whole text, judging at most `maxSentences` sentences.
    GrammarCount countIssues(QStringView text, int maxSentences = maxSentencesPerText);

private:
    GrammarChecker();
    struct Private;
    std::unique_ptr<Private> d;
};
