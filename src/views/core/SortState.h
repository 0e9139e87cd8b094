#pragma once

#include <QString>

/// The column a view is sorted by; an empty key means no sort.
struct SortState {
    QString key;
    bool ascending = true;

    bool isSet() const { return !key.isEmpty(); }
    bool operator==(const SortState&) const = default;
};
