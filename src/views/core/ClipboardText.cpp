/*
 * Builds the copied text: a and b give "a\nb\n", an empty list gives empty text.
 */
#include "views/core/ClipboardText.h"

namespace ClipboardText {

QString join(const QStringList& items)
{
    if (items.size() == 1)
        return items.first();
    QString text;
    for (const QString& item : items) {
        text += item;
        text += QLatin1Char('\n');
    }
    return text;
}

}
