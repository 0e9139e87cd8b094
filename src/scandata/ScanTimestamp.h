#pragma once

#include <QDateTime>
#include <QString>

/// The `timestamp` text of a saved URL record: when the URL was checked, in local time.
///
/// Written in one fixed English form, "MMM d, yyyy, h:mm:ss AP" ("Jan 31, 2024, 3:45:02 PM"),
/// whatever the user's locale, so a file saved under one locale reads under another. Files of
/// older versions hold the medium date and time of the locale they were written in; those are
/// read in the user's present locale too.
namespace ScanTimestamp {

QString format(const QDateTime& date);

/// The fixed form, else the locale's medium, short or long date and time; invalid when none fits.
QDateTime parse(const QString& text);

}
