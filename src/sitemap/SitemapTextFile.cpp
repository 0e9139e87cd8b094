/*
 * Buffers export text and writes it as UTF-8 to a temporary file that replaces the destination on
 * commit. Callers open, append, then commit.
 */
#include "sitemap/SitemapTextFile.h"

#include "platform/Log.h"

#include <QDir>

SitemapTextFile::SitemapTextFile(const QString& path, QString what)
    : m_file(path)
    , m_what(std::move(what))
{
}

Result<void> SitemapTextFile::open()
{
    if (!m_file.open(QIODevice::WriteOnly))
        return failure();
    // The extra room lets a piece overshoot the flush limit without reallocating.
    m_pending.reserve(flushCharacters + 4096);
    return {};
}

void SitemapTextFile::append(QStringView text)
{
    m_pending.append(text);
    if (m_pending.size() >= flushCharacters)
        flush();
}

Result<void> SitemapTextFile::commit()
{
    flush();
    if (!m_file.commit())
        return failure();
    return {};
}

// Write results go unchecked here because QSaveFile remembers a write error and then fails the
// commit.
void SitemapTextFile::flush()
{
    // A lone surrogate cannot be encoded; the conversion puts the replacement character in.
    m_file.write(m_pending.toUtf8());
    m_pending.resize(0);
}

Error SitemapTextFile::failure() const
{
    Error error { ErrorKind::Io,
        QStringLiteral("Unsuccessful exporting data to %1: %2")
            .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()) };
    Log::format(1, "%s %s", qUtf8Printable(m_what), qUtf8Printable(error.message));
    return error;
}
