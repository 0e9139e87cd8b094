#pragma once

#include "model/KstvUrl.h"
#include "model/KstvUrlOwner.h"
#include "model/ModelSettings.h"
#include "model/UrlStrings.h"
#include "platform/Defaults.h"
#include "platform/Log.h"

#include <QFile>
#include <QTemporaryDir>

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ModelTest {

/// An owner that records what records register and answers the questions tests set.
class FakeOwner final : public KstvUrlOwner {
public:
    void addToLookupWithKey(KstvUrl* record, const QString& key) override { lookup.append({ record, key }); }
    bool shouldIgnoreSlash() const override
    {
        ++slashQuestions;
        return ignoreSlash;
    }
    QString getSessidParam() const override { return sessionParameter; }
    bool startingPointWasXML() const override { return startedFromXml; }
    std::optional<Percent::CharacterSet> qbURLPathAllowedCharacterSet() const override
    {
        return UrlStrings::qbURLPathAllowedCharacterSet();
    }
    QList<KstvUrl*> getDuplicatesForKstvUrl(KstvUrl*) override { return duplicates; }
    QHash<QString, QList<KstvUrl*>> getDuplicateTitles(KstvUrl*) override { return titles; }
    std::optional<int> getNnumberOfRedirectsTo(const QString& url) override
    {
        const auto it = redirectsTo.constFind(url);
        if (it == redirectsTo.constEnd())
            return std::nullopt;
        return *it;
    }

    QList<QPair<KstvUrl*, QString>> lookup;
    mutable int slashQuestions = 0;
    bool ignoreSlash = false;
    QString sessionParameter = QStringLiteral("sid=");
    bool startedFromXml = false;
    QList<KstvUrl*> duplicates;
    QHash<QString, QList<KstvUrl*>> titles;
    QHash<QString, int> redirectsTo;
};

/// Gives the model its default display preferences for the life of the object; `set` changes
/// them.
class DefaultsScope {
public:
    DefaultsScope() { ModelSettings::setCurrent({}); }
    ~DefaultsScope() { ModelSettings::setCurrent({}); }
    DefaultsScope(const DefaultsScope&) = delete;
    DefaultsScope& operator=(const DefaultsScope&) = delete;

    /// Changes the preferences through `change`.
    template <typename Change> void set(Change change)
    {
        ModelSettings::Values values = ModelSettings::current();
        change(values);
        ModelSettings::setCurrent(values);
    }
};

/// Sends log lines of every level to a private file for the life of the object.
class LogCapture {
public:
    LogCapture()
    {
        m_defaults.set(QStringLiteral("verbosity"), 3);
        Log::setDefaults(&m_defaults);
        Log::setFilePath(m_dir.filePath(QStringLiteral("test.log")));
    }
    ~LogCapture()
    {
        Log::setFilePath(QString());
        Log::setDefaults(nullptr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Everything written so far.
    QString text() const
    {
        QFile file(m_dir.filePath(QStringLiteral("test.log")));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

private:
    QTemporaryDir m_dir;
    Defaults m_defaults;
};

}
