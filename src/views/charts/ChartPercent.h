#pragma once

#include <optional>

/// The value a chart stores for a percentage: a value that is not a finite number is refused
/// (nothing), one below 0 or above 100 is clamped. Refusals and clamps are logged when
/// "verbosity" is above 0.
std::optional<float> acceptChartPercent(float value);
