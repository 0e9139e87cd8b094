#pragma once

#include <QString>

#include <functional>

class QWidget;

/// Where a result pane's export goes.
namespace ExportSavePanel {

/// Asks for a path ("csv" or "html" files); empty cancels.
using Chooser = std::function<QString(const QString& extension)>;

/// Asks where the export goes on a later pass of the event loop, so the action that built the text
/// returns first, and hands the text to `write` unless the person cancels. Without a chooser a
/// save panel over `parent` asks, adding the extension when the name has none.
void saveLater(QWidget* parent, const QString& text, const QString& extension, const Chooser& chooser,
    const std::function<void(const QString& path, const QString& text)>& write);

} // namespace ExportSavePanel
