#pragma once

#include <QColor>

#include <optional>

struct ModelSettings;

class KstvUrl;

/// The label colour of a link view's row by its record's status colour class.
namespace StatusColours {

/// Warning (class 2): 0.8, 0.63, 0.32 at alpha 0.76.
QColor warning();
/// Client or server error, or a status that is not a number (classes 3 and 4): 1.0, 0.4, 0.4 at
/// alpha 0.76.
QColor error();

/// None while labels are off and for a plain status.
std::optional<QColor> forRecord(const KstvUrl* record, bool labels, const ModelSettings& display);

}
