#pragma once

#include <QString>
#include <QStringList>

/// The spell checker's languages as the settings form needs them. The application's checker
/// implements it; `KstvFixedSpellLanguages` serves headless runs and tests.
class KstvSpellLanguages {
public:
    virtual ~KstvSpellLanguages() = default;
    /// Language identifiers ("en_US"), in the checker's order.
    virtual QStringList availableLanguages() const = 0;
    /// The checker's preferred languages, most preferred first.
    virtual QStringList preferredLanguages() const = 0;
    virtual QString language() const = 0;
    /// False when the checker refuses the language.
    virtual bool setLanguage(const QString& identifier) = 0;

    /// The display name of an identifier in the current locale; "" when there is none.
    static QString displayName(const QString& identifier);
};
