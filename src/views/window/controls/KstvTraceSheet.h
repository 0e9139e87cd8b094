#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class Defaults;
class KstvUrl;
class QPlainTextEdit;
class QPushButton;
class TrvnConnectionTrace;

/// The sheet that shows, step by step, what happens when one URL of the results is requested:
/// the request, redirects, response headers, authentication, meta refreshes and failures, with
/// the pages' source on demand. The trace itself keeps passwords and cookie and authorization
/// values out of the text. Traces outlive their sheet: "Display source" always shows the source
/// of the trace started last.
class KstvTraceSheet final : public QDialog {
    Q_OBJECT
public:
    KstvTraceSheet(Defaults& defaults, QWidget* parent);
    ~KstvTraceSheet() override;

    /// Starts the trace of `record` and shows the sheet; nothing without a record. `scan` is the
    /// generation of the scan holding the record (see `KstvScanStore::generation`).
    void traceConnection(KstvUrl* record, std::optional<std::weak_ptr<const void>> scan = std::nullopt);
    /// Appends the source received by the last trace; nothing before any trace.
    void traceSheetDisplaySource();

    QPlainTextEdit* traceView() const { return m_view; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* sourceButton() const { return m_source; }
    /// The trace started last; null before any.
    TrvnConnectionTrace* lastTrace() const;

private:
    Defaults& m_defaults;
    QPlainTextEdit* m_view = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_source = nullptr;
    std::vector<std::unique_ptr<TrvnConnectionTrace>> m_traces;
};
