#pragma once

#include <QModelIndexList>

/// The selected rows of a table or a two-level outline, once each (the first column's index), in
/// the order they are shown: a top-level row, then its children.
QModelIndexList linkRowsInDisplayOrder(const QModelIndexList& indexes);
