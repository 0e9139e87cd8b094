#pragma once

#include "platform/Result.h"
#include "platform/TextSpan.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

/// Spelling through hunspell dictionaries. The language and the personal word list are
/// process-wide; each thread has its own checker (hunspell objects are not thread-safe), which
/// follows language changes and learned words at its next call.
class SpellChecker {
public:
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;
    ~SpellChecker();

    /// The calling thread's checker.
    static SpellChecker& forCurrentThread();

    /// Also looks for dictionaries ("<language>.aff" and ".dic") in `folder`, after the system's.
    static void addDictionaryFolder(const QString& folder);
    /// Language codes ("en_US") of the installed dictionaries, sorted.
    static QStringList availableLanguages();
    /// English name of a language code, e.g. "English (United States)".
    static QString displayName(const QString& language);
    /// Sets the process-wide language; answers false (keeping the old one) when no dictionary of
    /// that name is installed.
    static bool setLanguage(const QString& language);
    /// The process-wide language ("en_US" until set).
    static QString language();

    /// Adds a word to the personal word list (saved in the application data folder) and to every
    /// thread's checker.
    static Result<void> learnWord(const QString& word);
    /// Whether the personal word list holds the word.
    static bool hasLearnedWord(const QString& word);
    /// Removes a learned word from the list and its file (checkers that loaded it keep it until
    /// they reload).
    static Result<void> unlearnWord(const QString& word);
    /// The personal word list file.
    static QString personalWordListPath();

    /// The first misspelled word that starts at or after `from`, without wrapping around; none
    /// when there is none or no dictionary can be loaded. Numbers, words with digits and scheme
    /// names before "://" are never reported.
    std::optional<TextSpan> nextMisspelling(QStringView text, qsizetype from);
    /// Whether the dictionary (or the personal word list) accepts the word.
    bool isCorrect(const QString& word);
    /// Suggested replacements, best first.
    QStringList guesses(const QString& word);

private:
    SpellChecker();
    struct Private;
    std::unique_ptr<Private> d;
};
