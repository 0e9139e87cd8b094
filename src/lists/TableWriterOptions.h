#pragma once

#include "model/ModelSettings.h"

#include <QString>

class Defaults;

/// The user settings the table writers obey.
struct TableWriterOptions {
    /// The options as the user defaults set them, with the label localised.
    static TableWriterOptions fromUserDefaults(const Defaults& defaults);

    /// The "sampleReports" default: outline exports stop after 10 rows.
    bool sampleReports = false;
    /// The "verbosity" default: above 0 the flat CSV writer logs rows and cells it found empty.
    int verbosity = 0;
    /// The localised "Exporting" shown by the progress window of outline exports.
    QString progressLabel = QStringLiteral("Exporting");
    /// How the rows answer their texts (the status shown, the page a link is on).
    ModelSettings display;
};
