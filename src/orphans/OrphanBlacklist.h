#pragma once

#include <QString>
#include <QStringList>

/// The blacklist of an orphan check: the terms typed into the sheet, one per word.
class OrphanBlacklist {
public:
    OrphanBlacklist() = default;
    /// The terms are the words of `text`, split at every white-space and line end.
    explicit OrphanBlacklist(const QString& text);

    /// A folder whose whole name equals a term, ignoring case, is not listed.
    bool excludesFolderName(const QString& name) const;
    /// A path or URL matched by a term of two or more characters (the wildcard patterns of the
    /// rule lists) is not reported, and a local folder it names is not walked.
    bool excludesPath(const QString& text) const;

    const QStringList& terms() const { return m_terms; }

private:
    QStringList m_terms;
};
