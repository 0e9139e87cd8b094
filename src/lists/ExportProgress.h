#pragma once

#include <QtGlobal>

#include <memory>

class DidovevProgressIndicator;
class qbDataSource;

/// Drives the progress window of an export that walks rows: shown while the object lives, moved in
/// whole percentages and set only when the percentage changes.
class ExportProgress {
public:
    ExportProgress(const qbDataSource& model, qint64 rowCount);
    ~ExportProgress();
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    void rowDone(qint64 row);

private:
    std::unique_ptr<DidovevProgressIndicator> m_indicator;
    qint64 m_rowCount;
    qint64 m_lastPercent = 0;
};
