#pragma once

#include "model/ModelSettings.h"

#include <QObject>

#include <functional>

class Defaults;

/// The display preferences (`ModelSettings`) of one defaults instance, kept by whoever shows
/// records (a window's pane, a view's manager) and read when it paints, filters or exports. The
/// values follow the defaults: every change of a key is read again, and `changed` runs when the
/// preferences differ from before, on the thread that made the binding.
class ModelSettingsBinding {
public:
    explicit ModelSettingsBinding(const Defaults& defaults, std::function<void()> changed = {});
    ModelSettingsBinding(const ModelSettingsBinding&) = delete;
    ModelSettingsBinding& operator=(const ModelSettingsBinding&) = delete;

    /// The preferences as they are now; read on the thread that made the binding.
    const ModelSettings& values() const { return m_values; }

private:
    void reread();

    const Defaults& m_defaults;
    std::function<void()> m_changed;
    ModelSettings m_values;
    // Receives the defaults' change signal, so a change made on another thread is read on the
    // binding's own, and nothing arrives once the binding is gone.
    QObject m_receiver;
};
