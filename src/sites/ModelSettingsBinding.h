#pragma once

#include <QMetaObject>

class Defaults;

/// Keeps the URL model's display preferences (`ModelSettings`) in step with one defaults
/// instance: published when made and again on every change of a key. The application keeps one
/// for its shared defaults; a test keeps one for its private instance.
class ModelSettingsBinding {
public:
    explicit ModelSettingsBinding(Defaults& defaults);
    ~ModelSettingsBinding();
    ModelSettingsBinding(const ModelSettingsBinding&) = delete;
    ModelSettingsBinding& operator=(const ModelSettingsBinding&) = delete;

private:
    Defaults& m_defaults;
    QMetaObject::Connection m_connection;
};
