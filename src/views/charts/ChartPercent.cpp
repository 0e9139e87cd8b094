/*
 * Decides whether a percentage is kept, clamped or refused: 40 stays 40, -3 becomes 0, 250 becomes
 * 100, and NaN or an infinity gives nothing.
 */
#include "views/charts/ChartPercent.h"

#include "platform/Log.h"

#include <cmath>

std::optional<float> acceptChartPercent(float value)
{
    const bool finite = std::isfinite(value);
    if (!finite || value < 0.0f || value > 100.0f)
        Log::format(1, "attempt to add a percentage outside bounds, percentage %.2f", double(value));
    if (!finite)
        return std::nullopt;
    if (value < 0.0f)
        return 0.0f;
    if (value > 100.0f)
        return 100.0f;
    return value;
}
