/*
 * Turns each settled URL record into running counts of done, bad and dubious URLs and sends them
 * to the ScanObserver as percentage, pie chart, dock step and text. incNumberDone is the path for
 * one record: it raises the done count, settles the bad flag, then refreshes the graphical
 * displays only when their coarse value has moved, while the links-checked text goes out on every
 * call. The last shown values and the looked-up words are kept between calls, so reset() belongs
 * before the first record of a new scan.
 */
#include "crawl/ProgressCounters.h"

#include "crawl/ScanObserver.h"
#include "model/KstvUrl.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "sites/ScanSettings.h"

#include <algorithm>

void ProgressCounters::reset()
{
    m_numberDone = 0;
    m_bad = 0;
    m_dubious = 0;
    // No real percentage equals -1, so the first record of a scan updates the display even at 0
    // percent.
    m_shownPercent = -1;
    // A scan started after the language changed reads the words again.
    m_of = QString();
    m_linksChecked = QString();
}

void ProgressCounters::settleBadFlag(KstvUrl& record)
{
    const bool bad = !record.shouldBeMemberOfBadCollection(m_settings->modelSettings());
    if (bad == record.isInBadCollection())
        return;
    record.setIsInBadCollection(bad);
    // The count moves only when the flag flips, so settling the same answer twice changes nothing.
    // The floor of 0 covers a count that was set from outside through setBadCollectionCount.
    m_bad = bad ? m_bad + 1 : std::max(0, m_bad - 1);
}

QString ProgressCounters::linksCheckedText(std::uint64_t done, std::int64_t size)
{
    return linksCheckedText(done, size, localised(QStringLiteral("of")), localised(QStringLiteral("links checked")));
}

QString ProgressCounters::linksCheckedText(
    std::uint64_t done, std::int64_t size, const QString& of, const QString& linksChecked)
{
    // Made for every URL checked: joined, not run through four passes of argument substitution.
    const QString doneText = QString::number(qulonglong(done));
    const QString sizeText = QString::number(qlonglong(size));
    QString text;
    // The extra 3 is for the three separating spaces, so the appends need no further allocation.
    text.reserve(doneText.size() + of.size() + sizeText.size() + linksChecked.size() + 3);
    text += doneText;
    text += QLatin1Char(' ');
    text += of;
    text += QLatin1Char(' ');
    text += sizeText;
    text += QLatin1Char(' ');
    text += linksChecked;
    return text;
}

void ProgressCounters::incNumberDone(KstvUrl& record, const Context& context)
{
    // A negative or zero collection size becomes 0 here, which stops the increment and keeps the
    // divisions below from running.
    const std::uint64_t size = context.collectionSize > 0 ? std::uint64_t(context.collectionSize) : 0;
    if (m_numberDone < size)
        ++m_numberDone;
    settleBadFlag(record);
    if (record.shouldBeMemberOfDubiusCollection(m_settings->modelSettings()))
        ++m_dubious;

    // The done count can exceed the size when it was set from outside or the collection shrank;
    // the graphical displays then stay as they are.
    if (m_numberDone <= size && size > 0) {
        // Whole percentages in single precision, as the progress bar shows them.
        const int percent = int(float(m_numberDone) / float(size) * 100.0f);
        // With 200 URLs the first gives 0.5, cut to 0, and the third gives 1.5, cut to 1. The last
        // record always passes, whatever was shown before.
        if (percent != m_shownPercent || m_numberDone == size) {
            m_shownPercent = percent;
            m_observer->updateScanningProgress(std::int64_t(size), std::int64_t(m_numberDone), context.seoPageCount);
            if (m_settings->showPiecharts) {
                const float bad = float(m_bad) / float(size) * 100.0f;
                const float dubious = float(m_dubious) / float(size) * 100.0f;
                // The third slice is the remainder and includes URLs not yet checked: 10 bad and 4
                // dubious of 200 give 5, 2 and 93.
                m_observer->setScanningPieChart({ bad, dubious, 100.0f - bad - dubious });
            } else {
                m_observer->setScanningPieChart({});
            }
        }
        if (!(m_numberDone == 1 && size == 1)) {
            // Integer tenths of the scan: 57 of 200 gives 570 / 200 = 2. Step 10 is reached only
            // when every URL is done.
            const int step = int(m_numberDone * 10 / size);
            if (step != m_lastCustomIcon) {
                const bool animated = m_settings->animateDockIcon;
                // At step 10 the bar is dropped and -1.0 is passed in place of a fraction.
                const bool bar = step <= 9 && m_settings->dockProg;
                m_observer->setDockProgress(step, animated, bar ? double(m_numberDone) / double(size) : -1.0);
                m_lastCustomIcon = step;
            }
        }
    }
    // Both words are looked up together, so a null m_of stands for both; reset() makes it null
    // again.
    if (m_of.isNull()) {
        m_of = localised(QStringLiteral("of"));
        m_linksChecked = localised(QStringLiteral("links checked"));
    }
    m_observer->updateInfoLinksChecked(linksCheckedText(m_numberDone, context.collectionSize, m_of, m_linksChecked));
}

void ProgressCounters::updateCountFields(std::int64_t collectionSize)
{
    m_observer->setCountFields(
        QStringLiteral("%1 of %2").arg(qulonglong(m_numberDone)).arg(qlonglong(collectionSize)), m_bad);
}

QString ProgressCounters::sitemapInfoText(int canonical, int noIndex)
{
    // The check spares building and translating the strings when the level is off. Unlike the
    // returned text, the log also gets zero counts.
    if (Log::enabled(2)) {
        Log::line(
            2, QStringLiteral("%1 %2").arg(canonical).arg(localised(QStringLiteral("excluded due to canonical"))));
        Log::line(
            2, QStringLiteral("%1 %2").arg(noIndex).arg(localised(QStringLiteral("excluded due to robots noindex"))));
    }
    QString text;
    // Counts of zero are left out: 3 and 2 give both parts joined by a comma, 0 and 2 only the
    // second, 0 and 0 an empty text.
    if (canonical > 0)
        text = QStringLiteral("%1 %2").arg(canonical).arg(localised(QStringLiteral("excluded due to canonical")));
    if (noIndex > 0) {
        if (canonical > 0)
            text += QLatin1String(", ");
        text += QStringLiteral("%1 %2").arg(noIndex).arg(localised(QStringLiteral("excluded due to robots noindex")));
    }
    return text;
}

QString ProgressCounters::pageSearchInfoText(
    bool reverse, int multipleTermsTag, const QStringList& searchTerms, const QString& termText)
{
    QString terms;
    if (multipleTermsTag == 1) {
        terms = searchTerms.join(localised(QStringLiteral(" OR ")));
    } else {
        terms = termText;
        // Line breaks in the term are shown as the visible characters \r and \n, which keeps the
        // info on one line.
        terms.replace(u'\r', QLatin1String("\\r"));
        terms.replace(u'\n', QLatin1String("\\n"));
    }
    const QString verb = localised(multipleTermsTag == 2 ? QStringLiteral("match") : QStringLiteral("contain"));
    const QString lead
        = localised(reverse ? QStringLiteral("Showing pages that don't") : QStringLiteral("Showing pages that"));
    // The three texts go in with one arg call, so a "%1" typed as a search term is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2 '%3'").arg(lead, verb, terms);
}
