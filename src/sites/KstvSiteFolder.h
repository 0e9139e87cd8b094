#pragma once

#include <QString>
#include <QVariantMap>

/// One folder of the sites list. Sites name their folder by `name`; the empty name is the
/// top-level folder.
struct KstvSiteFolder {
    QString name;
    bool visible = true;
    int sort = 0;

    /// The stored dictionary form ("name", "visibility", "sort").
    QVariantMap toVariant() const
    {
        return { { QStringLiteral("name"), name }, { QStringLiteral("visibility"), visible },
            { QStringLiteral("sort"), sort } };
    }
};
