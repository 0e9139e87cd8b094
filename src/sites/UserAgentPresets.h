#pragma once

#include <QList>
#include <QPair>
#include <QString>

class Defaults;

/// The ready-made user-agent texts of the preferences menu.
namespace UserAgentPresets {

/// Title and text of each preset.
const QList<QPair<QString, QString>>& presets();
/// The text of a preset; empty for an unknown title.
QString textForTitle(const QString& title);
/// The application's own user agent (also the registered default of "userAgentString").
QString applicationUserAgent();
/// Chooses a preset: answers its text (for the field) and stores it as "userAgentString".
/// An unknown title changes nothing and answers an empty text.
QString select(const QString& title, Defaults& defaults);

} // namespace UserAgentPresets
