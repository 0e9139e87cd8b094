/*
 * Reads the four display preferences from a defaults instance into a plain value, which does not
 * follow later changes until it is read again.
 */
#include "model/ModelSettings.h"

#include "platform/Defaults.h"

ModelSettings ModelSettings::fromDefaults(const Defaults& defaults)
{
    ModelSettings values;
    values.dontReportRedirects = defaults.boolean(QStringLiteral("dontReportRedirects"));
    values.flagBlacklisted = defaults.boolean(QStringLiteral("flagBlacklisted"));
    values.displayPageTitle = defaults.boolean(QStringLiteral("displayPageTitle"));
    values.compatibilityMapping = defaults.boolean(QStringLiteral("precomposedStringWithCompatibilityMapping"));
    return values;
}
