/*
 * Sorts row pointers in place: it builds one key per row, sorts the keys, and copies their row
 * pointers back. Text comparison uses case-folded strings; natural comparison uses a kind and a
 * value, so a column of mixed kinds still has one consistent order. The rows are not owned and
 * must not be null.
 */
#include "lists/RecordSorter.h"

#include "model/KstvDataObject.h"

#include <QDateTime>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

struct TextKey {
    QString folded;
    KstvDataObject* row;
};

// Values of different kinds sort by kind first, so one odd row cannot break the ordering.
enum class ValueRank { Missing, Number, Date, Text };

// `number` holds a numeric value or a date's milliseconds since the epoch, and `text` is filled
// for the Text rank alone.
struct NaturalKey {
    ValueRank rank;
    double number;
    QString text;
    KstvDataObject* row;
};

NaturalKey naturalKey(const QVariant& value, KstvDataObject* row)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return { ValueRank::Missing, 0, {}, row };
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN compares false both ways and would break the sort's ordering.
        if (std::isnan(number))
            return { ValueRank::Missing, 0, {}, row };
        return { ValueRank::Number, number, {}, row };
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return { ValueRank::Missing, 0, {}, row };
        return { ValueRank::Date, double(date.toMSecsSinceEpoch()), {}, row };
    }
    // Types not listed above sort by their string form; a variant with a type but no value counts
    // as missing.
    default:
        if (value.isNull())
            return { ValueRank::Missing, 0, {}, row };
        return { ValueRank::Text, 0, value.toString(), row };
    }
}

bool naturalLess(const NaturalKey& a, const NaturalKey& b)
{
    // The enum's declaration order decides here: ascending gives missing values, numbers, dates,
    // then texts, and descending the reverse.
    if (a.rank != b.rank)
        return a.rank < b.rank;
    if (a.rank == ValueRank::Text)
        return QString::compare(a.text, b.text, Qt::CaseSensitive) < 0;
    // Missing keys all hold 0, so they compare equal and keep their order.
    return a.number < b.number;
}

template <typename Key, typename Less> void sortDecorated(std::vector<Key>& keys, bool ascending, Less less)
{
    // Descending swaps the operands instead of reversing the result, which would also reverse
    // equal rows: a1, b, a2 becomes b, a1, a2.
    if (ascending)
        std::stable_sort(keys.begin(), keys.end(), less);
    else
        std::stable_sort(keys.begin(), keys.end(), [&less](const Key& a, const Key& b) { return less(b, a); });
}

}

void RecordSorter::sort(std::vector<KstvDataObject*>& rows, const QString& key, bool ascending, Comparison comparison,
    const ModelSettings& display, const SortValue& value)
{
    if (rows.size() < 2)
        return;
    auto sortValue
        = [&](const KstvDataObject& row) { return value ? value(row, key) : row.getSortValueByName(key, display); };

    if (comparison == Comparison::CaseInsensitiveText) {
        std::vector<TextKey> keys;
        keys.reserve(rows.size());
        for (KstvDataObject* row : rows)
            keys.push_back({ sortValue(*row).toString().toCaseFolded(), row });
        sortDecorated(keys, ascending, [](const TextKey& a, const TextKey& b) {
            // Both sides are folded already, so a plain comparison is enough to ignore case.
            return QString::compare(a.folded, b.folded, Qt::CaseSensitive) < 0;
        });
        for (std::size_t i = 0; i < keys.size(); ++i)
            rows[i] = keys[i].row;
        return;
    }

    std::vector<NaturalKey> keys;
    keys.reserve(rows.size());
    for (KstvDataObject* row : rows)
        keys.push_back(naturalKey(sortValue(*row), row));
    sortDecorated(keys, ascending, naturalLess);
    for (std::size_t i = 0; i < keys.size(); ++i)
        rows[i] = keys[i].row;
}
