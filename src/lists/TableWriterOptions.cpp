/*
 * Reads the user defaults into one settings value, which the list model asks for when no options
 * were set on it.
 */
#include "lists/TableWriterOptions.h"

#include "platform/Defaults.h"
#include "platform/Localiser.h"

#include <algorithm>
#include <limits>

TableWriterOptions TableWriterOptions::fromUserDefaults(const Defaults& defaults)
{
    TableWriterOptions options;
    options.sampleReports = defaults.boolean(QStringLiteral("sampleReports"));
    // Clamped before narrowing: a stored 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number.
    options.verbosity = int(std::clamp<qint64>(defaults.integer(QStringLiteral("verbosity")),
        std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    options.progressLabel = localised(QStringLiteral("Exporting"));
    options.display = ModelSettings::fromDefaults(defaults);
    return options;
}
