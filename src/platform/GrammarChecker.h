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
    /// Some sentences were not judged: more than `maxSentencesPerText`, longer than
    /// `maxWordsPerSentence` words, over the parse's time limit, or left when the count was
    /// stopped.
    bool partial = false;
};

class TextCheckGate;

/// English grammar through Link Grammar, sentence by sentence. A sentence is checked only when it
/// ends with ".", "!" or "?" and holds 2 to `maxWordsPerSentence` words, so menus, headings and
/// run-on navigation text are not reported; a sentence that can only be parsed by leaving words
/// unlinked is one issue. One checker per thread; the dictionary is shared.
///
/// The work of one sentence is bounded: a count parses each sentence once, without ever looking
/// for words to leave unlinked (that search grows without bound with the length of a sentence
/// that does not parse, to minutes and gigabytes for forty words of list or code text), and a
/// parse stops after `maxParseSeconds` of its thread's time. A sentence over a bound is not
/// judged and makes the count partial. Only the search for an issue's details (a walk through
/// the issues of one page) leaves words unlinked, at most `maxUnlinkedWords`, within the same
/// time limit; a sentence whose details are over the bounds is an issue without details.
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
    /// Enough for a long article.
    static constexpr int maxSentencesPerText = 100;
    /// The parse of one sentence, in seconds of its thread's processor time (the library counts
    /// whole seconds). A sentence within the word limit parses in well under a tenth of that, so
    /// the limit only stops text no reader would call a sentence, and it bounds the memory a parse
    /// can take with its time.
    static constexpr int maxParseSeconds = 1;
    /// The details of an issue name at most this many words that do not fit.
    static constexpr int maxUnlinkedWords = 8;

    /// The first issue in a sentence that starts at or after `from`, with its details; none when
    /// there is none. With `sentencesLeft`, each sentence judged uses one, and none is judged once
    /// it is 0. With `skipped`, it is set when a sentence was passed over for a limit.
    std::optional<GrammarIssue> nextIssue(
        QStringView text, qsizetype from, int* sentencesLeft = nullptr, bool* skipped = nullptr);

    /// The issues of the whole text, judging at most `maxSentences` sentences. With `gate`, the
    /// count passes it before each sentence: it waits while the gate is held and ends, partial,
    /// once it is closed.
    GrammarCount countIssues(
        QStringView text, int maxSentences = maxSentencesPerText, const TextCheckGate* gate = nullptr);

private:
    GrammarChecker();
    enum class Details { Wanted, NotWanted };
    std::optional<GrammarIssue> findIssue(QStringView text, qsizetype from, Details details, int* sentencesLeft,
        bool* skipped, const TextCheckGate* gate);
    struct Private;
    std::unique_ptr<Private> d;
};
