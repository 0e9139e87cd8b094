#include "views/core/LinkExportWriter.h"

#include "lists/DidovevProgressIndicator.h"
#include "lists/TableWriter.h"
#include "lists/qbDataSource.h"
#include "views/core/LinkExportSnapshot.h"

#include <QSaveFile>

namespace {

// The table writers report through a progress window; here every step goes to the caller, which
// is on the export's own thread and passes it on to the window's thread.
class ProgressRelayIndicator final : public DidovevProgressIndicator {
public:
    explicit ProgressRelayIndicator(LinkExportWriter::Progress progress)
        : m_progress(std::move(progress))
    {
    }
    void setMaxValue(double) override { }
    void setValue(double value) override
    {
        if (m_progress)
            m_progress(int(value));
    }
    void setLabelText(const QString&) override { }
    void show() override { }
    void hide() override { }

private:
    LinkExportWriter::Progress m_progress;
};

Error cancelledError() { return Error { ErrorKind::Cancelled, QStringLiteral("The export was cancelled") }; }

}

QString LinkExportWriter::htmlTitle() { return QStringLiteral("Data Export from Tarvelin"); }

Result<void> LinkExportWriter::write(const LinkExportSnapshot& snapshot, LinkExportRules::Format format,
    const QString& path, const Progress& progress, const std::atomic<bool>& cancelled)
{
    if (cancelled.load())
        return cancelledError();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error { ErrorKind::Io, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()) };

    // The writers take their settings, progress window and URL shortening from a list model; this
    // one holds no records and only carries the snapshot's settings.
    qbDataSource writerModel;
    writerModel.setWriterOptions(snapshot.writerOptions());
    writerModel.setProgressIndicatorFactory([progress] { return std::make_unique<ProgressRelayIndicator>(progress); });

    Result<void> written;
    if (format == LinkExportRules::Format::Html) {
        // The page around the table: the writer streams the table between its head and its tail.
        const QString marker = QStringLiteral("\x1F");
        const QString page = TableWriter::exportPage(htmlTitle(), TableWriter::exportStyleBlock() + marker);
        const qsizetype split = page.indexOf(marker);
        file.write(page.left(split).toUtf8());
        written = TableWriter::writeHtmlForOutline(writerModel, snapshot, file);
        file.write(page.mid(split + marker.size()).toUtf8());
    } else {
        written = TableWriter::writeCsvForOutline(writerModel, snapshot, file);
    }
    if (!written.ok()) {
        file.cancelWriting();
        return written;
    }
    if (cancelled.load()) {
        file.cancelWriting();
        return cancelledError();
    }
    if (progress)
        progress(100);
    if (!file.commit())
        return Error { ErrorKind::Io, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()) };
    return {};
}
