#pragma once

#include <QDialog>

class KstvReportWriter;
class QButtonGroup;
class QPushButton;

/// The sheet that asks which report to write: the summary or the full report, with the summary as
/// PDF or HTML. Each opening starts from the choices stored with the site's end-of-scan report
/// settings; OK hands the choice to the report writer, Cancel writes nothing.
class KstvReportSheet final : public QDialog {
    Q_OBJECT
public:
    /// The button ids are the choices' tags.
    static constexpr int fullReportTag = 1;
    static constexpr int pdfTag = 1;

    KstvReportSheet(KstvReportWriter& writer, QWidget* parent);

    /// Selects the stored choices and shows the sheet over its window.
    void begin(int summaryReportFormat, int reportType);

    QButtonGroup* reportType() const { return m_reportType; }
    QButtonGroup* summaryReportFormat() const { return m_format; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void reportSheetOK();

    KstvReportWriter& m_writer;
    QButtonGroup* m_reportType = nullptr;
    QButtonGroup* m_format = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
