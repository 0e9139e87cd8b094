#pragma once

#include "model/KstvUrl.h"
#include "model/KstvUrlLookups.h"
#include "model/KstvUrlRules.h"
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

/// A scan as a record's operations see it: the rules tests set, and lookups that answer what
/// tests put in them.
class FakeOwner final : public KstvUrlLookups {
public:
    KstvUrlRules rules() const
    {
        KstvUrlRules rules;
        rules.ignoreSlash = ignoreSlash;
        rules.pathAllowed = UrlStrings::qbURLPathAllowedCharacterSet();
        rules.startedFromXml = startedFromXml;
        return rules;
    }

    QList<KstvUrl*> duplicatesOf(const KstvUrl&) const override { return duplicates; }
    QHash<QString, QList<KstvUrl*>> duplicateTitles() const override { return titles; }
    QHash<QString, QList<KstvUrl*>> duplicateDescriptions() const override { return {}; }
    std::optional<int> redirectsTo(const QString& url) const override
    {
        const auto it = redirectsTo_.constFind(url);
        if (it == redirectsTo_.constEnd())
            return std::nullopt;
        return *it;
    }

    bool ignoreSlash = false;
    QString sessionParameter = QStringLiteral("sid=");
    bool startedFromXml = false;
    QList<KstvUrl*> duplicates;
    QHash<QString, QList<KstvUrl*>> titles;
    QHash<QString, int> redirectsTo_;
};

/// The display preferences a test hands to the model: the defaults until `set` changes them.
class DefaultsScope {
public:
    DefaultsScope() = default;
    DefaultsScope(const DefaultsScope&) = delete;
    DefaultsScope& operator=(const DefaultsScope&) = delete;

    /// Changes the preferences through `change`.
    template <typename Change> void set(Change change) { change(m_values); }
    const ModelSettings& values() const { return m_values; }

private:
    ModelSettings m_values;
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
