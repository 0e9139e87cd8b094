/*
 * Shows a model's progress window for the length of an export and moves it by whole percents.
 */
#include "lists/ExportProgress.h"

#include "lists/DidovevProgressIndicator.h"
#include "lists/qbDataSource.h"

ExportProgress::ExportProgress(const qbDataSource& model, qint64 rowCount)
    : m_indicator(model.makeProgressIndicator())
    , m_rowCount(rowCount)
{
    m_indicator->setMaxValue(100);
    m_indicator->setValue(0);
    m_indicator->setLabelText(model.writerOptions().progressLabel);
    m_indicator->show();
}

ExportProgress::~ExportProgress() { m_indicator->hide(); }

void ExportProgress::rowDone(qint64 row)
{
    if (m_rowCount <= 0)
        return;
    const qint64 percent = row * 100 / m_rowCount;
    // With 500 rows, rows 0 to 4 give 0, the value already set, so row 5 makes the first update.
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    m_indicator->setValue(double(percent));
}
