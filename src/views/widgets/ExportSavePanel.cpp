/*
 * Puts off the question for a path with a zero timer, whose lambda holds copies of the arguments
 * because the caller has returned by then. With `parent` as the timer's context, its destruction
 * cancels the export.
 */
#include "views/widgets/ExportSavePanel.h"

#include "platform/Localiser.h"

#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ExportSavePanel {

void saveLater(QWidget* parent, const QString& text, const QString& extension, const Chooser& chooser,
    const std::function<void(const QString& path, const QString& text)>& write)
{
    const QPointer<QWidget> owner(parent);
    QTimer::singleShot(0, parent, [owner, text, extension, chooser, write] {
        QString path;
        if (chooser) {
            path = chooser(extension);
        } else {
            path = QFileDialog::getSaveFileName(owner, localised(QStringLiteral("Export")), QString(),
                QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension));
            // Ignores case: for "csv", "Report.CSV" stays as it is and "report.txt" becomes
            // "report.txt.csv".
            if (!path.isEmpty() && !path.endsWith(u'.' + extension, Qt::CaseInsensitive))
                path += u'.' + extension;
        }
        if (!path.isEmpty())
            write(path, text);
    });
}

} // namespace ExportSavePanel
