/*
 * Appends CSV fields and records to a caller's string, quoting every field or only those whose
 * text needs it.
 */
#include "lists/CsvWriter.h"

bool CsvWriter::needsQuotes(QStringView text)
{
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

void CsvWriter::appendField(QString& out, QStringView text, Quoting quoting)
{
    if (quoting == Quoting::WhenNeeded && !needsQuotes(text)) {
        out.append(text);
        return;
    }
    out.append(u'"');
    qsizetype from = 0;
    // Each pass copies up to and including a quote, then adds the second one: a"b goes out as a""
    // and then b, between the outer quotes.
    for (qsizetype quote = text.indexOf(u'"'); quote >= 0; quote = text.indexOf(u'"', from)) {
        out.append(text.sliced(from, quote + 1 - from));
        out.append(u'"');
        from = quote + 1;
    }
    out.append(text.sliced(from));
    out.append(u'"');
}

void CsvWriter::appendRecord(QString& out, std::initializer_list<QStringView> fields, Quoting quoting)
{
    bool first = true;
    for (const QStringView field : fields) {
        if (!first)
            out.append(u',');
        first = false;
        appendField(out, field, quoting);
    }
    out.append(u'\n');
}
