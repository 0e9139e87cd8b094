#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class KstvDataObject;
struct ModelSettings;

/// Sorts rows by a column key. Each row's sort value is read and prepared once per sort, not once
/// per comparison, so sorting a million rows stays within a few seconds. Equal values keep their
/// previous relative order.
class RecordSorter {
public:
    enum class Comparison {
        /// Values as text, ignoring letter case.
        CaseInsensitiveText,
        /// Numbers by value, dates by time, texts by plain comparison; rows without a value first.
        Natural,
    };

    /// A row's sort value under a key; by default the row's own (`getSortValueByName`, answered
    /// as `display` asks).
    using SortValue = std::function<QVariant(const KstvDataObject& row, const QString& key)>;

    static void sort(std::vector<KstvDataObject*>& rows, const QString& key, bool ascending, Comparison comparison,
        const ModelSettings& display, const SortValue& value = {});
};
