#pragma once

#include "platform/TextSpan.h"

#include <QDeadlineTimer>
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

/// English grammar through Link Grammar, sentence by sentence. A sentence is checked only when it
/// ends with ".", "!" or "?" and holds 2 to `maxWordsPerSentence` words, so menus, headings and
/// run-on navigation text are not reported; a sentence that can only be parsed by leaving words
/// unlinked is one issue. Each parse is bounded in time; a parse that runs out of time counts as
/// no issue. One checker per thread; the dictionary is shared.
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

    static constexpr int maxWordsPerSentence = 25;
    static constexpr int maxParseSeconds = 1;

    /// The first issue in a sentence that starts at or after `from`; none when there is none or
    /// when `deadline` passes first (sentences after it are not judged).
    std::optional<GrammarIssue> nextIssue(
        QStringView text, qsizetype from, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

private:
    GrammarChecker();
    struct Private;
    std::unique_ptr<Private> d;
};
