#include "sitemap/XmlSitemapWriter.h"

#include "sitemap/SitemapPageSource.h"

#include "platform/Dates.h"
#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString closingTag = QStringLiteral("</urlset>");
const QString spacedClosingTag = QStringLiteral("</ urlset>");
// The page parser puts this before an image's alt text in its link text.
const QString altTextMarker = QStringLiteral("[alt]:");
constexpr qsizetype flushCharacters = 64 * 1024;

enum class Spaces { Keep, Escape };

bool isXmlCharacter(char16_t c)
{
    // XML 1.0 section 2.2: below U+0020 only tab, line feed and carriage return; never U+FFFE
    // or U+FFFF. Surrogates are checked in pairs by the caller.
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == u'\t' || c == u'\n' || c == u'\r';
}

// Appends `text` as XML character data: "&", "<" and ">" become references, so a URL or an alt
// text holding them cannot break the document; characters XML cannot carry at all (control
// characters, a lone surrogate) are left out. With Spaces::Escape a space becomes "%20".
void appendText(QString& out, QStringView text, Spaces spaces)
{
    const qsizetype size = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        const bool plain = c > u'>'
            ? (c < 0xD800 || (c > 0xDFFF && c < 0xFFFE))
            : (c != u'&' && c != u'<' && c != u'>' && c >= 0x20 && (c != u' ' || spaces == Spaces::Keep));
        if (plain)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        out.append(text.mid(runStart, i - runStart));
        runStart = i + 1;
        switch (c) {
        case u'&':
            out.append(u"&amp;");
            break;
        case u'<':
            out.append(u"&lt;");
            break;
        case u'>':
            out.append(u"&gt;");
            break;
        case u' ':
            out.append(u"%20");
            break;
        default:
            if (isXmlCharacter(c) && !QChar::isSurrogate(c))
                out.append(QChar(c));
            break;
        }
    }
    out.append(text.mid(runStart));
}

void appendElement(QString& out, QStringView open, QStringView text, QStringView close, Spaces spaces = Spaces::Keep)
{
    out.append(open);
    appendText(out, text, spaces);
    out.append(close);
}

// The template split where the entries go, with the namespaces the entries need declared in
// its opening tag unless the template declares them already.
struct TemplateParts {
    QString head;
    QString tail;
};

qsizetype closingTagPosition(const QString& text)
{
    const qsizetype position = text.indexOf(closingTag);
    return position >= 0 ? position : text.indexOf(spacedClosingTag);
}

void declareNamespace(QString& text, QLatin1String prefix, const char* uri)
{
    if (text.contains(QLatin1String("xmlns:") + prefix))
        return;
    const qsizetype urlset = text.indexOf(QLatin1String("<urlset"));
    if (urlset < 0)
        return;
    const qsizetype end = text.indexOf(u'>', urlset + 1);
    if (end < 0)
        return;
    text.insert(end, QStringLiteral("\n\txmlns:%1=\"%2\"\n").arg(prefix, QLatin1String(uri)));
}

TemplateParts splitTemplate(const XmlSitemapOptions& options)
{
    QString text = options.templateText;
    if (closingTagPosition(text) < 0)
        text = options.builtInTemplate;
    if (closingTagPosition(text) < 0)
        text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset xmlns=\"%1\">\n\n\n</urlset>")
                   .arg(QLatin1String(XmlSitemapWriter::sitemapNamespace));
    if (options.images)
        declareNamespace(text, QLatin1String("image"), XmlSitemapWriter::imageNamespace);
    if (options.videos)
        declareNamespace(text, QLatin1String("video"), XmlSitemapWriter::videoNamespace);
    // The entries go before the line break that ends the line before the closing tag, so the
    // template's blank lines frame them; a closing tag at the very start takes them in front.
    const qsizetype at = std::max<qsizetype>(closingTagPosition(text) - 1, 0);
    return { text.left(at), text.mid(at) };
}

// Server dates repeat from page to page, so the last reading is kept.
class LastModifiedDates {
public:
    const QString& dayOf(const QString& headerText)
    {
        if (headerText != m_text) {
            m_text = headerText;
            const QDateTime date = Dates::parseLenient(headerText);
            m_day = date.isValid() ? date.toLocalTime().date().toString(Qt::ISODate) : QString();
        }
        return m_day;
    }

private:
    QString m_text;
    QString m_day;
};

QString failureText(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// One document on its way to disc. The first chunk goes to two files at once, the sitemap's own
// location and the first chunk file, because whether the sitemap is split is only known once a
// page after its first chunk turns up; the file that turns out wrong is dropped uncommitted and
// nothing in place is touched by it.
class ChunkOutput {
public:
    void open(const QStringList& paths, const QByteArray& head, QStringList& failures)
    {
        for (const QString& path : paths) {
            auto file = std::make_unique<QSaveFile>(path);
            if (!file->open(QIODevice::WriteOnly)) {
                failures.append(failureText(path, file->errorString()));
                Log::format(1, "Error writing xml: %s", qUtf8Printable(failures.last()));
                continue;
            }
            file->write(head);
            m_files.push_back(std::move(file));
        }
    }

    void write(const QByteArray& bytes)
    {
        for (const auto& file : m_files)
            file->write(bytes);
    }

    /// Commits the file at `path` (ending it with `tail`) and drops the others.
    bool commit(const QString& path, const QByteArray& tail, QStringList& failures)
    {
        bool committed = false;
        for (const auto& file : m_files) {
            // An uncommitted save file removes what it wrote when it goes.
            if (file->fileName() != path)
                continue;
            file->write(tail);
            committed = file->commit();
            if (!committed) {
                failures.append(failureText(path, file->errorString()));
                Log::format(1, "Error writing xml: %s", qUtf8Printable(failures.last()));
            }
        }
        m_files.clear();
        return committed;
    }

private:
    std::vector<std::unique_ptr<QSaveFile>> m_files;
};

class Build {
public:
    Build(const QString& location, const XmlSitemapOptions& options)
        : m_location(location)
        , m_options(options)
    {
        const TemplateParts parts = splitTemplate(options);
        m_head = parts.head.toUtf8();
        m_tail = parts.tail.toUtf8();
        m_pending.reserve(flushCharacters + 4096);
    }

    XmlSitemapFiles run(SitemapPageSource& pages)
    {
        SitemapPage page;
        while (pages.next(page)) {
            if (m_chunkFull)
                closeChunk();
            if (m_entries == 0)
                openChunk();
            const qsizetype before = m_pending.size();
            appendEntry(page);
            m_chunkCharacters += m_pending.size() - before;
            ++m_entries;
            m_chunkFull = m_entries >= XmlSitemapWriter::maxEntriesPerChunk
                || m_chunkCharacters > XmlSitemapWriter::chunkCharacterLimit;
            if (m_pending.size() >= flushCharacters)
                flush();
        }
        if (m_chunkCount > 0)
            finish();
        m_result.chunkCount = m_chunkCount;
        return std::move(m_result);
    }

private:
    void openChunk()
    {
        ++m_chunkCount;
        const QString chunk = XmlSitemapWriter::chunkPath(m_location, m_chunkCount);
        m_output.open(
            m_chunkCount == 1 ? QStringList { m_location, chunk } : QStringList { chunk }, m_head, m_result.failures);
    }

    void closeChunk()
    {
        flush();
        const QString chunk = XmlSitemapWriter::chunkPath(m_location, m_chunkCount);
        if (m_output.commit(chunk, m_tail, m_result.failures))
            m_chunkFiles.append(chunk);
        m_entries = 0;
        m_chunkCharacters = 0;
        m_chunkFull = false;
    }

    void finish()
    {
        if (m_chunkCount == 1) {
            flush();
            if (m_output.commit(m_location, m_tail, m_result.failures)) {
                m_result.writtenFiles.append(m_location);
                Log::format(3, "successfully written: %s", qUtf8Printable(m_location));
            }
            return;
        }
        closeChunk();
        QStringList names;
        for (int number = 1; number <= m_chunkCount; ++number)
            names.append(QFileInfo(XmlSitemapWriter::chunkPath(m_location, number)).fileName());
        const QDate date = m_options.indexDate.isValid() ? m_options.indexDate : QDate::currentDate();
        QSaveFile index(m_location);
        if (index.open(QIODevice::WriteOnly)) {
            index.write(XmlSitemapWriter::indexDocument(names, date).toUtf8());
            if (index.commit())
                m_result.writtenFiles.append(m_location);
        }
        if (!m_result.writtenFiles.contains(m_location)) {
            m_result.failures.append(failureText(m_location, index.errorString()));
            Log::format(1, "Error writing xml index file: %s", qUtf8Printable(m_result.failures.last()));
        }
        m_result.writtenFiles.append(m_chunkFiles);
    }

    void flush()
    {
        m_output.write(m_pending.toUtf8());
        m_pending.resize(0);
    }

    void appendEntry(const SitemapPage& page)
    {
        QString& out = m_pending;
        appendElement(out, u"\t<url>\n\t\t<loc>", page.url, u"</loc>\n", Spaces::Escape);
        if (m_options.lastModified && !page.lastModified.isEmpty()) {
            const QString& day = m_lastModified.dayOf(page.lastModified);
            if (!day.isEmpty())
                appendElement(out, u"\t\t<lastmod>", day, u"</lastmod>\n");
        }
        // An empty changefreq or priority element is not valid against the protocol's schema.
        if (m_options.changeFrequency && !page.changeFrequency.isEmpty())
            appendElement(out, u"\t\t<changefreq>", page.changeFrequency, u"</changefreq>\n");
        if (m_options.priority && !page.priority.isEmpty())
            appendElement(out, u"\t\t<priority>", page.priority, u"</priority>\n");
        if (m_options.images) {
            for (const SitemapPage::Media& image : page.images) {
                if (m_options.uniqueImages && !insertNew(m_imagesWritten, image.url))
                    continue;
                appendElement(out, u"\t\t<image:image>\n\t\t<image:loc>", image.url, u"</image:loc>\n");
                QString title = image.linkText;
                title.remove(altTextMarker);
                if (!title.isEmpty())
                    appendElement(out, u"\t\t<image:title>", title, u"</image:title>\n");
                out.append(u"\t\t</image:image>\n");
            }
        }
        if (m_options.videos) {
            for (const SitemapPage::Media& video : page.videos) {
                if (m_options.uniqueVideos && !insertNew(m_videosWritten, video.url))
                    continue;
                appendElement(out, u"\t\t<video:video>\n\t\t<video:content_loc>", video.url,
                    u"</video:content_loc>\n\t\t</video:video>\n");
            }
        }
        out.append(u"\t</url>\n");
    }

    static bool insertNew(QSet<QString>& set, const QString& key)
    {
        const qsizetype before = set.size();
        set.insert(key);
        return set.size() != before;
    }

    const QString m_location;
    const XmlSitemapOptions& m_options;
    QByteArray m_head;
    QByteArray m_tail;
    ChunkOutput m_output;
    QString m_pending;
    int m_chunkCount = 0;
    int m_entries = 0;
    qsizetype m_chunkCharacters = 0;
    bool m_chunkFull = false;
    QStringList m_chunkFiles;
    // Image and video URLs already written, over every chunk of the build.
    QSet<QString> m_imagesWritten;
    QSet<QString> m_videosWritten;
    LastModifiedDates m_lastModified;
    XmlSitemapFiles m_result;
};

} // namespace

XmlSitemapFiles XmlSitemapWriter::write(
    SitemapPageSource& pages, const QString& location, const XmlSitemapOptions& options)
{
    Build build(location, options);
    return build.run(pages);
}

QString XmlSitemapWriter::chunkPath(const QString& location, int number)
{
    const QFileInfo info(location);
    return QDir(info.path()).filePath(QStringLiteral("%1-%2.xml").arg(info.completeBaseName()).arg(number));
}

QString XmlSitemapWriter::indexDocument(const QStringList& chunkNames, const QDate& date)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sitemapindex xmlns=\"%1\">\n\n")
                       .arg(QLatin1String(sitemapNamespace));
    const QString day = date.toString(Qt::ISODate);
    for (const QString& name : chunkNames) {
        appendElement(text, u"<sitemap>\n<loc>", name, u"</loc>\n");
        text.append(QStringLiteral("<lastmod>%1</lastmod>\n</sitemap>\n").arg(day));
    }
    text.append(u"\n</sitemapindex>");
    return text;
}
