#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>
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

inline Ranks rankDistinctTexts(const std::vector<QString>& values, const std::vector<std::uint32_t>& rowValue)
{
    std::vector<std::uint32_t> order(values.size());
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(), [&values](std::uint32_t a, std::uint32_t b) {
        return textLess(values[a], values[b]);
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
    std::unordered_map<const void*, std::uint32_t> ids;
    std::vector<QString> values;
    std::vector<std::uint32_t> rowValue(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto* entity = entityOf(*rows[i]);
        const auto [it, added] = ids.try_emplace(static_cast<const void*>(entity), std::uint32_t(values.size()));
        if (added)
            values.push_back(textOf(entity));
        rowValue[i] = it->second;
    }
    return detail::rankDistinctTexts(values, rowValue);
}

/// Ranks by a text of the row itself; equal texts are read into one value.
template <class Row, class TextOf>
Ranks ranksByText(const std::vector<Row*>& rows, TextOf textOf)
{
    QHash<QString, std::uint32_t> ids;
    std::vector<QString> values;
    std::vector<std::uint32_t> rowValue(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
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
template <class Row, class NumberOf>
Ranks ranksByNumber(const std::vector<Row*>& rows, NumberOf numberOf)
{
    std::vector<double> values(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        values[i] = double(numberOf(*rows[i]));
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(), [&values](std::uint32_t a, std::uint32_t b) { return values[a] < values[b]; });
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

template <class Row>
void apply(std::vector<Row*>& rows, const Ranks& ranks, bool ascending)
{
    apply(rows, ranks, ascending, 0, rows.size());
}

}
