/*
 * Reduces a record's status to a colour class, reads numbers from the front of status texts and
 * formats sizes. The colour is found by a chain of early returns, so the order of the tests is the
 * precedence between them.
 */
#include "model/CommonFunctions.h"

#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "platform/UrlError.h"

int CommonFunctions::statusFirstValue(const QString& status)
{
    // `isDigit` also accepts digits of other scripts; the comparison with '9' rejects them, so the
    // answer stays within 0 to 9.
    if (status.isEmpty() || !status.at(0).isDigit() || status.at(0).unicode() > '9')
        return 0;
    return status.at(0).unicode() - '0';
}

int CommonFunctions::statusThreeCharacterValue(const QString& status)
{
    // Spaces and a sign count among the three characters: "404 x" gives 404, but " 404" gives 40.
    const QString head = status.left(3);
    qsizetype i = 0;
    while (i < head.size() && head.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < head.size() && (head.at(i) == QLatin1Char('-') || head.at(i) == QLatin1Char('+'))) {
        negative = head.at(i) == QLatin1Char('-');
        ++i;
    }
    int value = 0;
    for (; i < head.size() && head.at(i) >= QLatin1Char('0') && head.at(i) <= QLatin1Char('9'); ++i)
        value = value * 10 + (head.at(i).unicode() - '0');
    return negative ? -value : value;
}

std::int32_t CommonFunctions::getColourForKstvUrl(const KstvUrl& record, const ModelSettings& display)
{
    const UrlStatus status = record.status();
    // While the chain is shown, the shown text equals none of the fixed texts.
    const bool chain = record.showsRedirectChain(display);
    if (!chain && status.isEmpty())
        return 0;
    const int first = status.firstValue();
    // Stands before the blacklist test, so a 4xx status stays a client error even for a
    // blacklisted record.
    if (first == 4)
        return 3;
    if (display.flagBlacklisted && record.isBlacklisted())
        return 2;
    const UrlStatus::Kind kind = chain ? UrlStatus::Kind::Text : status.kind();
    if (kind == UrlStatus::Kind::NotChecked || kind == UrlStatus::Kind::DisallowedByRobots)
        return 0;
    // No first-digit test below matches 9, so without this a 999 with no redirect would end as
    // plain.
    if (record.shownThreeCharacterValue(display) == 999)
        return 2;
    const bool dontReportRedirects = display.dontReportRedirects;
    if (first == 2) {
        if (!dontReportRedirects && !record.getRedir().isEmpty())
            return 2;
        return record.getRecursion() ? 2 : 0;
    }
    if (kind == UrlStatus::Kind::TransportError && status.code() == UrlError::FileIsDirectory
        && status.detail() == QLatin1String("file is directory"))
        return 0;
    // Tested before the non-numeric rule, which would otherwise take this status (its text starts
    // with a letter) and show a link with no URL as a server error instead of a client error.
    if (kind == UrlStatus::Kind::MissingLinkUrl)
        return 3;
    // A first value of 0 also stands for a text that starts with no digit.
    if (first == 0 || first == 5)
        return 4;
    if (dontReportRedirects && first == 3)
        return 2;
    return record.getRedir().isEmpty() ? 0 : 2;
}

// The cast and the integer division both round down: 1.5 kilobytes is 1536 bytes and shows as
// "1kb". Below 1073741824 bytes the value fits 32 bits; the last branch needs 64.
QString CommonFunctions::formatBytes(double kilobytes)
{
    const double bytes = kilobytes * 1024;
    if (bytes < 1024)
        return QStringLiteral("%1b").arg(static_cast<std::int32_t>(bytes));
    if (bytes < 1048576)
        return QStringLiteral("%1kb").arg(static_cast<std::int32_t>(bytes) / 1024);
    if (bytes < 1073741824)
        return QStringLiteral("%1Mb").arg(static_cast<std::int32_t>(bytes) / 1048576);
    return QStringLiteral("%1Gb").arg(static_cast<std::int64_t>(bytes) / 1073741824);
}
