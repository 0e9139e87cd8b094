/*
 * Gets the text of one page and hands it to the phrase counter. Kept content is parsed within
 * setPage; an archived copy or a fetch is read on a detached thread, which passes its text back
 * through MainQueue. Both paths end in textArrived, which counts, sets the state and emits the
 * signal. A number raised by each setPage ties a late result to the page it was started for.
 */
#include "seo/keywords/KeywordAnalysis.h"

#include "fetch/HtmlPageFetch.h"
#include "model/KstvUrl.h"
#include "parse/KstvParser.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

#include <QFile>
#include <QPointer>

#include <memory>
#include <thread>

namespace {

QString textOfParser(const std::unique_ptr<KstvParser>& parser)
{
    // Without a parser the text is empty, so the analysis still finishes.
    return parser ? parser->getTextContent() : QString();
}

QString textOfContent(const QByteArray& content, TextEncoding encoding = TextEncodings::Utf8)
{
    return textOfParser(
        KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(content, true, false, encoding, false));
}

// A page that cannot be fetched is analysed as an empty text.
QString textOfFetchedPage(const QString& url, const QString& userAgent)
{
    const Result<FetchedPage> page = HtmlPageFetch::fetch(url, userAgent);
    if (!page) {
        if (Log::enabled(1))
            Log::line(1, QStringLiteral("keyword analysis could not read %1: %2").arg(url, page.error().message));
        return QString();
    }
    return textOfContent(page.value().body, page.value().encoding);
}

} // namespace

KeywordAnalysis::KeywordAnalysis(QObject* parent)
    : QObject(parent)
{
}

KeywordAnalysis::Page KeywordAnalysis::pageOf(const KstvUrl& url)
{
    return Page { url.getActualurl(), url.getData(), url.fileLocationForArchive() };
}

void KeywordAnalysis::setPage(const Page& page)
{
    m_url = page.url;
    // Cleared first, so the previous page's counts are not shown under the new URL while loading.
    m_density = KeywordDensity {};
    const std::uint64_t opening = ++m_openings;
    // On this path ready() is emitted before setPage returns, so listeners must be connected
    // beforehand.
    if (!page.keptContent.isEmpty()) {
        // Kept content parses in one quick pass; only the network and the disk stay off this thread.
        textArrived(textOfContent(page.keptContent));
        return;
    }
    m_state = State::Loading;
    const QPointer<KeywordAnalysis> guard(this);
    // Read here and copied into the thread, which then needs no access to the defaults.
    const QString userAgent = Defaults::shared().string(QStringLiteral("userAgentString"));
    std::thread([guard, opening, page, userAgent] {
        QString text;
        // An archive path rules out the fetch: if the file cannot be opened, the text stays empty.
        if (page.archivePath) {
            QFile file(*page.archivePath);
            if (file.open(QIODevice::ReadOnly))
                text = textOfContent(file.readAll());
        } else {
            text = textOfFetchedPage(page.url, userAgent);
        }
        MainQueue::performLater([guard, opening, text] {
            // Tested in the queued call, not on the worker: the object may be gone, or a newer
            // page set. If page A started as 1 and page B as 2, A's text finds 2 and is dropped.
            if (guard && guard->m_openings == opening)
                guard->textArrived(text);
        });
    }).detach();
}

void KeywordAnalysis::textArrived(const QString& text)
{
    // The threshold is read afresh for each text and stored with the counts, so thresholdText
    // names the one actually used.
    m_density = KeywordDensity::count(text, KeywordDensity::readThreshold());
    m_state = State::Ready;
    Q_EMIT ready();
}

QString KeywordAnalysis::urlText() const
{
    return QStringLiteral("%1 (%2 words)").arg(m_url).arg(m_density.pageWordCount());
}

QString KeywordAnalysis::thresholdText(bool darkAppearance) const
{
    return QStringLiteral("Phrases shown in %1 are at a density above %2 % (set in Preferences > SEO)")
        .arg(darkAppearance ? QStringLiteral("white") : QStringLiteral("black"),
            QString::asprintf("%.2f", double(m_density.threshold())));
}

#include "moc_KeywordAnalysis.cpp"
