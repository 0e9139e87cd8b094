#include "model/ModelSettings.h"

#include <atomic>

namespace {

// One atomic per field: readers on worker threads never take a lock, and a reader that meets a
// change half made sees each preference either before or after it, which is all a display needs.
struct Published {
    std::atomic<bool> dontReportRedirects { false };
    std::atomic<bool> flagBlacklisted { false };
    std::atomic<bool> displayPageTitle { false };
    std::atomic<bool> compatibilityMapping { false };
};

Published& published()
{
    static Published values;
    return values;
}

}

ModelSettings ModelSettings::current()
{
    const Published& from = published();
    ModelSettings values;
    values.dontReportRedirects = from.dontReportRedirects.load(std::memory_order_relaxed);
    values.flagBlacklisted = from.flagBlacklisted.load(std::memory_order_relaxed);
    values.displayPageTitle = from.displayPageTitle.load(std::memory_order_relaxed);
    values.compatibilityMapping = from.compatibilityMapping.load(std::memory_order_relaxed);
    return values;
}

void ModelSettings::setCurrent(const ModelSettings& values)
{
    Published& to = published();
    to.dontReportRedirects.store(values.dontReportRedirects, std::memory_order_relaxed);
    to.flagBlacklisted.store(values.flagBlacklisted, std::memory_order_relaxed);
    to.displayPageTitle.store(values.displayPageTitle, std::memory_order_relaxed);
    to.compatibilityMapping.store(values.compatibilityMapping, std::memory_order_relaxed);
}
