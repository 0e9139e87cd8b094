#pragma once

#include "sites/KstvSpellLanguages.h"

/// The application's spell checker (installed dictionaries, the process-wide language).
class KstvSystemSpellLanguages final : public KstvSpellLanguages {
public:
    QStringList availableLanguages() const override;
    QStringList preferredLanguages() const override;
    QString language() const override;
    bool setLanguage(const QString& identifier) override;
};
