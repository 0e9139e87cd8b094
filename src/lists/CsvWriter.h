#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

/// The CSV field rules every CSV text of the project follows (RFC 4180,
/// https://www.rfc-editor.org/rfc/rfc4180#section-2): a quoted field is enclosed in double quotes
/// and a double quote inside it is written twice.
class CsvWriter {
public:
    enum class Quoting {
        /// Every field between double quotes (the table exports).
        Always,
        /// Only a field holding a comma, a double quote, a line break or a carriage return
        /// (rule 6); others are written as they are.
        WhenNeeded,
    };

    /// Appends `text` as one field.
    static void appendField(QString& out, QStringView text, Quoting quoting);
    /// Appends the fields separated by commas and ended by a line feed.
    static void appendRecord(QString& out, std::initializer_list<QStringView> fields, Quoting quoting);
    static bool needsQuotes(QStringView text);
};
