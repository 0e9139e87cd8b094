#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

/// The application's own named images ("defaultWebIcon", "progress0"…"progress10", "database.png",
/// the path bar's segment images…), drawn for this application and stored as resources.
namespace NamedImages {

/// The image of that name; a null icon for an unknown name. A name with or without ".png" finds
/// the same image.
QIcon icon(const QString& name);
/// The image at a size (device-independent pixels); a null pixmap for an unknown name.
QPixmap pixmap(const QString& name, const QSize& size);
/// Whether the image is drawn in the control's own colour (a template image).
bool isTemplate(const QString& name);

}
