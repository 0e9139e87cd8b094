#pragma once

#include "sites/KstvSpellLanguages.h"

/// A fixed list of languages; accepts any language of the list.
class KstvFixedSpellLanguages final : public KstvSpellLanguages {
public:
    explicit KstvFixedSpellLanguages(QStringList languages = {});
    QStringList availableLanguages() const override { return m_languages; }
    QStringList preferredLanguages() const override { return m_languages; }
    QString language() const override { return m_language; }
    bool setLanguage(const QString& identifier) override;

private:
    QStringList m_languages;
    QString m_language;
};
