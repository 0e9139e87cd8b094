#pragma once

#include <QString>

/// Shares the characters of short texts that repeat across a scan's millions of records and
/// occurrences (status texts, rel and target attributes, hreflang codes). The pool keeps what it
/// holds for the life of the process, so it takes only short texts and stops growing at a fixed
/// size; past that, texts are stored as given.
class KstvTextPool {
public:
    KstvTextPool() = delete;

    /// A text equal to `text`, sharing its characters with earlier equal texts when pooled.
    /// A null text stays null. Safe on any thread.
    static QString intern(const QString& text);

    static constexpr qsizetype maximumLength = 64;
    static constexpr qsizetype maximumEntries = 8192;
};
