#include "platform/Localiser.h"

#include <QCoreApplication>

QString Localiser::text(const QString& english, const QString& table)
{
    if (english.isEmpty())
        return english;
    // Without an installed translator (or a QCoreApplication) translate() answers its source text,
    // which is exactly the English fallback; skip the conversions in that common case.
    if (!QCoreApplication::instance())
        return english;
    const QByteArray context = (table.isEmpty() ? mainTable : table).toUtf8();
    const QByteArray source = english.toUtf8();
    return QCoreApplication::translate(context.constData(), source.constData());
}
