#pragma once

/// Writes the reports the report sheet asks for: it asks where, then writes. The format tag picks
/// PDF (1) or HTML (any other) for the summary; the full report is a folder holding the summary
/// and the detailed files.
class KstvReportWriter {
public:
    virtual ~KstvReportWriter() = default;

    virtual void saveSummaryReport(int formatTag) = 0;
    virtual void saveFullReport(int formatTag) = 0;
};
