#pragma once

#include "platform/Result.h"

#include <QSaveFile>
#include <QString>

/// A text export on its way to disc as UTF-8: written beside its place and moved there only when
/// complete, so a failed write leaves whatever was there before. Text is gathered in pieces of a
/// bounded size, never as a whole document.
class SitemapTextFile {
public:
    /// `what` names the export in the failure messages ("CSV sitemap").
    SitemapTextFile(const QString& path, QString what);

    /// The failure of opening the file, if any; nothing is written after one.
    Result<void> open();
    void append(QStringView text);
    void append(QChar c) { m_pending.append(c); }
    /// Writes what is pending and moves the file into place.
    Result<void> commit();

private:
    static constexpr qsizetype flushCharacters = 64 * 1024;

    void flush();
    Error failure() const;

    QSaveFile m_file;
    QString m_what;
    QString m_pending;
};
