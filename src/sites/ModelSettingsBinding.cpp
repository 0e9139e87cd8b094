#include "sites/ModelSettingsBinding.h"

#include "model/ModelSettings.h"
#include "platform/Defaults.h"
#include "sites/ScanSettingsReader.h"

ModelSettingsBinding::ModelSettingsBinding(Defaults& defaults)
    : m_defaults(defaults)
{
    ModelSettings::setCurrent(ScanSettingsReader::modelSettings(defaults));
    // Direct: the values are atomics, and a change made on another thread counts at once.
    m_connection = QObject::connect(
        &defaults, &Defaults::changed, &defaults,
        [this](const QString&) { ModelSettings::setCurrent(ScanSettingsReader::modelSettings(m_defaults)); },
        Qt::DirectConnection);
}

ModelSettingsBinding::~ModelSettingsBinding()
{
    QObject::disconnect(m_connection);
    ModelSettings::setCurrent({});
}
