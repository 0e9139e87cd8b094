#include "model/ModelSettings.h"

#include "platform/Defaults.h"

#include <atomic>

namespace {
std::atomic<Defaults*> replacement { nullptr };
}

Defaults& ModelSettings::defaults()
{
    Defaults* chosen = replacement.load(std::memory_order_acquire);
    return chosen ? *chosen : Defaults::shared();
}

void ModelSettings::setDefaults(Defaults* defaults) { replacement.store(defaults, std::memory_order_release); }
