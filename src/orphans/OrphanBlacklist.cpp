/*
 * Splits the typed text into terms once, then tests a name or path against them until one matches;
 * with no terms, nothing is excluded.
 */
#include "orphans/OrphanBlacklist.h"

#include "model/KstvPatternMatcher.h"

#include <QRegularExpression>

OrphanBlacklist::OrphanBlacklist(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // Skipping empty parts keeps spaces at either end from adding an empty term: " img css " gives
    // two.
    m_terms = text.split(whiteSpace, Qt::SkipEmptyParts);
}

bool OrphanBlacklist::excludesFolderName(const QString& name) const
{
    for (const QString& term : m_terms) {
        if (term.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool OrphanBlacklist::excludesPath(const QString& text) const
{
    for (const QString& term : m_terms) {
        // A single character would exclude nearly every path.
        if (term.size() > 1 && KstvPatternMatcher::stringMatchesPattern(text, term))
            return true;
    }
    return false;
}
