/*
 * Maps a record's colour class to a label colour, giving none without a record.
 */
#include "views/core/StatusColours.h"

#include "model/CommonFunctions.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"

namespace StatusColours {

QColor warning() { return QColor::fromRgbF(0.8F, 0.63F, 0.32F, 0.76F); }

QColor error() { return QColor::fromRgbF(1.0F, 0.4F, 0.4F, 0.76F); }

std::optional<QColor> forRecord(const KstvUrl* record, bool labels, const ModelSettings& display)
{
    if (!labels || !record)
        return std::nullopt;
    switch (CommonFunctions::getColourForKstvUrl(*record, display)) {
    case 2:
        return warning();
    case 3:
    case 4:
        return error();
    // Other classes stay uncoloured, so a new class needs a case here before it shows.
    default:
        return std::nullopt;
    }
}

}
