/*
 * Offers a fixed set of spelling languages, starting on the first one, and refuses to switch
 * outside the set.
 */
#include "sites/KstvFixedSpellLanguages.h"

// The list member is declared first, so the language is read from the filled member, not the
// moved-from argument.
KstvFixedSpellLanguages::KstvFixedSpellLanguages(QStringList languages)
    : m_languages(std::move(languages))
    , m_language(m_languages.value(0))
{
}

bool KstvFixedSpellLanguages::setLanguage(const QString& identifier)
{
    if (!m_languages.contains(identifier))
        return false;
    m_language = identifier;
    return true;
}
