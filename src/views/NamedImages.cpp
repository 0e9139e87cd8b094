#include "views/NamedImages.h"

// Placeholder until the image resources land: every name is unknown.
namespace NamedImages {

QIcon icon(const QString&) { return {}; }
QPixmap pixmap(const QString&, const QSize&) { return {}; }
bool isTemplate(const QString&) { return false; }

}
