#pragma once

#include "views/core/LinkCells.h"
#include "views/core/RankedSort.h"

#include <QString>

#include <optional>
#include <vector>

class KstvLinkInstance;

/// Orders link occurrences by a column's sort key. Keys are matched ignoring letter case, since
/// the views spell the same key differently ("linkUrl", "linkurl"). Texts compare ignoring case,
/// numbers ("distance", "filesize", "redirectCount") by value, flags NO before YES.
namespace OccurrenceSort {

/// Whether the key orders occurrences at all.
bool knowsKey(const QString& key);

/// The rank of each row for the key; nothing for a key that does not order occurrences.
std::optional<RankedSort::Ranks> ranks(
    const std::vector<KstvLinkInstance*>& rows, const QString& key, const LinkViewOptions& options);

/// Sorts the rows in place; a key that orders nothing leaves them.
void sort(std::vector<KstvLinkInstance*>& rows, const QString& key, bool ascending, const LinkViewOptions& options);

}
