/*
 * Keeps a copy of the display preferences, rereads all of it on every change signal and calls back
 * only when some value differs.
 */
#include "model/ModelSettingsBinding.h"

#include "platform/Defaults.h"

ModelSettingsBinding::ModelSettingsBinding(const Defaults& defaults, std::function<void()> changed)
    : m_defaults(defaults)
    , m_changed(std::move(changed))
    , m_values(ModelSettings::fromDefaults(defaults))
{
    QObject::connect(&defaults, &Defaults::changed, &m_receiver, [this](const QString&) { reread(); });
}

void ModelSettingsBinding::reread()
{
    const ModelSettings now = ModelSettings::fromDefaults(m_defaults);
    if (now == m_values)
        return;
    // Stored before the callback runs, so values() already answers the new preferences inside it.
    m_values = now;
    if (m_changed)
        m_changed();
}
