#pragma once

#include "views/core/PointerMap.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

/// Sorting a million link occurrences by a column without building a key per comparison: each
/// distinct value is read once, the distinct values are sorted, and every row gets the rank of
/// its value; rows are then ordered by rank, which keeps rows of equal value in their old order.
///
/// Most link columns take their value from the target or the page of an occurrence, and a scan
/// has about ten occurrences per record, so values are read per record ("entity") and not per row.
namespace RankedSort {

/// One rank per row, aligned with the rows; equal values have equal ranks.
using Ranks = std::vector<std::uint32_t>;

/// Case-insensitive order with the plain order breaking ties, so the result never depends on the
/// rows' old order.
inline bool textLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a < b;
}

inline bool textEqual(const QString& a, const QString& b) { return a == b; }

namespace detail {

    inline Ranks rankDistinctTexts(const std::vector<QString>& given, const std::vector<std::uint32_t>& givenRowValue)
    {
        // Many records share a text (a status, a scope), so equal texts become one value first.
        QHash<QString, std::uint32_t> unique;
        unique.reserve(qsizetype(std::min<std::size_t>(given.size(), 1 << 16)));
        std::vector<QString> values;
        std::vector<std::uint32_t> uniqueOf(given.size());
        for (std::size_t i = 0; i < given.size(); ++i) {
            const auto found = unique.constFind(given[i]);
            if (found != unique.constEnd()) {
                uniqueOf[i] = *found;
                continue;
            }
            uniqueOf[i] = std::uint32_t(values.size());
            unique.insert(given[i], uniqueOf[i]);
            values.push_back(given[i]);
        }
        std::vector<std::uint32_t> rowValue(givenRowValue.size());
        for (std::size_t i = 0; i < givenRowValue.size(); ++i)
            rowValue[i] = uniqueOf[givenRowValue[i]];
        // Folding each value once makes every comparison a plain one; the plain text breaks ties as
        // textLess() does.
        std::vector<QString> folded(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            folded[i] = values[i].toCaseFolded();
        std::vector<std::uint32_t> order(values.size());
        std::iota(order.begin(), order.end(), 0U);
        std::sort(order.begin(), order.end(), [&values, &folded](std::uint32_t a, std::uint32_t b) {
            const int compared = QStringView(folded[a]).compare(QStringView(folded[b]));
            if (compared != 0)
                return compared < 0;
            return values[a] < values[b];
        });
        std::vector<std::uint32_t> rankOfValue(values.size());
        std::uint32_t rank = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && !textEqual(values[order[i - 1]], values[order[i]]))
                ++rank;
            rankOfValue[order[i]] = rank;
        }
        Ranks ranks(rowValue.size());
        for (std::size_t i = 0; i < rowValue.size(); ++i)
            ranks[i] = rankOfValue[rowValue[i]];
        return ranks;
    }

}

/// Ranks by a text that depends only on `entityOf(row)` (a target or a page record).
template <class Row, class EntityOf, class TextOf>
Ranks ranksByEntityText(const std::vector<Row*>& rows, EntityOf entityOf, TextOf textOf)
{
    PointerMap<std::uint32_t> ids(std::min<std::size_t>(rows.size(), 1 << 16));
    std::vector<QString> values;
    std::vector<std::uint32_t> rowValue(rows.size());
    // Rows sorted by another key are read in no useful order, so each is fetched from memory a
    // few rows ahead, and its entity's slot a little later.
    constexpr std::size_t rowAhead = 16;
    constexpr std::size_t slotAhead = 8;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + rowAhead < rows.size())
            __builtin_prefetch(rows[i + rowAhead]);
        if (i + slotAhead < rows.size())
            ids.prefetch(entityOf(*rows[i + slotAhead]));
        const auto* entity = entityOf(*rows[i]);
        if (const std::uint32_t* known = ids.find(entity)) {
            rowValue[i] = *known;
            continue;
        }
        const auto id = std::uint32_t(values.size());
        ids.insert(entity, id);
        values.push_back(textOf(entity));
        rowValue[i] = id;
    }
    return detail::rankDistinctTexts(values, rowValue);
}

/// Ranks by a text of the row itself; equal texts are read into one value.
template <class Row, class TextOf> Ranks ranksByText(const std::vector<Row*>& rows, TextOf textOf)
{
    QHash<QString, std::uint32_t> ids;
    ids.reserve(qsizetype(std::min<std::size_t>(rows.size(), 1 << 16)));
    std::vector<QString> values;
    std::vector<std::uint32_t> rowValue(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + 16 < rows.size())
            __builtin_prefetch(rows[i + 16]);
        QString text = textOf(*rows[i]);
        const auto found = ids.constFind(text);
        if (found != ids.constEnd()) {
            rowValue[i] = *found;
            continue;
        }
        const auto id = std::uint32_t(values.size());
        ids.insert(text, id);
        values.push_back(std::move(text));
        rowValue[i] = id;
    }
    return detail::rankDistinctTexts(values, rowValue);
}

/// Ranks by a number of the row.
template <class Row, class NumberOf> Ranks ranksByNumber(const std::vector<Row*>& rows, NumberOf numberOf)
{
    std::vector<double> values(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + 16 < rows.size())
            __builtin_prefetch(rows[i + 16]);
        values[i] = double(numberOf(*rows[i]));
    }
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0U);
    std::sort(
        order.begin(), order.end(), [&values](std::uint32_t a, std::uint32_t b) { return values[a] < values[b]; });
    Ranks ranks(rows.size());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && values[order[i - 1]] != values[order[i]])
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

/// Orders rows[begin, end) by their ranks (ranks[i] belongs to rows[i]), keeping the old order
/// of equal ranks in both directions.
template <class Row>
void apply(std::vector<Row*>& rows, const Ranks& ranks, bool ascending, std::size_t begin, std::size_t end)
{
    const std::size_t count = end - begin;
    if (count < 2)
        return;
    const std::uint32_t highest
        = *std::max_element(ranks.begin() + std::ptrdiff_t(begin), ranks.begin() + std::ptrdiff_t(end));
    if (count >= 4096 && highest < 4 * count) {
        // A counting sort: linear, and stable by construction.
        std::vector<std::uint32_t> starts(std::size_t(highest) + 2, 0);
        for (std::size_t i = begin; i < end; ++i) {
            const std::uint32_t rank = ascending ? ranks[i] : highest - ranks[i];
            ++starts[std::size_t(rank) + 1];
        }
        for (std::size_t r = 1; r < starts.size(); ++r)
            starts[r] += starts[r - 1];
        std::vector<Row*> placed(count);
        for (std::size_t i = begin; i < end; ++i) {
            const std::uint32_t rank = ascending ? ranks[i] : highest - ranks[i];
            placed[starts[rank]++] = rows[i];
        }
        std::copy(placed.begin(), placed.end(), rows.begin() + std::ptrdiff_t(begin));
        return;
    }
    std::vector<std::pair<std::uint32_t, Row*>> keyed(count);
    for (std::size_t i = 0; i < count; ++i)
        keyed[i] = { ranks[begin + i], rows[begin + i] };
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < count; ++i)
        rows[begin + i] = keyed[i].second;
}

template <class Row> void apply(std::vector<Row*>& rows, const Ranks& ranks, bool ascending)
{
    apply(rows, ranks, ascending, 0, rows.size());
}

}
