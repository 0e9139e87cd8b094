/*
 * Passes each question of the spell-language interface on to the application's SpellChecker and
 * keeps no state itself.
 */
#include "sites/KstvSystemSpellLanguages.h"

#include "platform/SpellChecker.h"

QStringList KstvSystemSpellLanguages::availableLanguages() const { return SpellChecker::availableLanguages(); }

// The list holds just the current language, so it follows each successful setLanguage.
QStringList KstvSystemSpellLanguages::preferredLanguages() const { return { SpellChecker::language() }; }

QString KstvSystemSpellLanguages::language() const { return SpellChecker::language(); }

bool KstvSystemSpellLanguages::setLanguage(const QString& identifier) { return SpellChecker::setLanguage(identifier); }
