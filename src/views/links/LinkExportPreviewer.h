#pragma once

#include "platform/Result.h"
#include "views/core/LinkExportRules.h"

#include <QDialog>

#include <functional>

class Defaults;
class LinkExportJob;
class LinkResultsPane;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeView;

/// The export sheet of a site window's link results: the person picks one of the four link views
/// (by the link-results view kinds 1 to 4), HTML or CSV, bad links only, whether the outlines show
/// their child rows, and the columns, with a three-row preview and the row count.
///
/// Its choices act on the window's link views and stay after it closes. OK copies what the chosen
/// view shows at that moment and a thread of its own writes that copy; the sheet closes when the
/// file is written. Cancel while writing stops the export and writes nothing.
class LinkExportPreviewer final : public QDialog {
    Q_OBJECT
public:
    struct Services {
        /// Asks where to write (the format's extension suggested); empty when the person cancels.
        std::function<QString(LinkExportRules::Format)> chooseFile;
        /// Asks whether to go on with a very large export; false keeps the sheet open.
        std::function<bool()> confirmLargeExport;
        /// Tells the person an export could not be written.
        std::function<void(const QString& message)> reportFailure;
    };

    LinkExportPreviewer(LinkResultsPane& pane, Defaults& defaults, QWidget* window);
    ~LinkExportPreviewer() override;

    /// Services for tests; any left empty keeps the dialog of the window.
    void setServices(Services services);

    /// Opens the sheet over the window on the flat view, with `format` preselected.
    void showPreview(LinkExportRules::Format format);

    /// The view kind selected (1 by link, 2 by page, 3 by status, 4 flat).
    int tableTag() const;
    void selectTable(int tag);
    LinkExportRules::Format format() const;
    void selectFormat(LinkExportRules::Format format);
    /// Rows of the chosen view as it shows them now (child rows of expanded rows included).
    qint64 numberOfRows() const;

    QCheckBox* badOnlyBox() const { return m_badOnly; }
    QCheckBox* expandRowsBox() const { return m_expandRows; }
    QLabel* rowCountLabel() const { return m_rowCount; }
    QTableWidget* preview() const { return m_preview; }
    QToolButton* columnsButton() const { return m_columns; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool isExporting() const;

    void theSheetOK();
    /// Closes the sheet, or stops a running export (the sheet closes when it has stopped).
    void theSheetCancel();
    void reject() override;

Q_SIGNALS:
    /// An export ended: written to `path`, failed or cancelled.
    void exportFinished(const Result<void>& result, const QString& path);

private:
    void build();
    void prepare();
    void badOnlyChanged(bool on);
    void expandRowsChanged(bool on);
    void tableChanged(int tag);
    /// The row count label and the preview, after any change of the chosen view.
    void refresh();
    void updateColumnChooser();
    void go();
    void exportDidFinish(const Result<void>& result);
    QTreeView* activeView() const;

    LinkResultsPane& m_pane;
    Defaults& m_defaults;
    Services m_services;
    LinkExportJob* m_job = nullptr;
    QString m_path;
    QButtonGroup* m_tables = nullptr;
    QButtonGroup* m_formats = nullptr;
    QCheckBox* m_badOnly = nullptr;
    QCheckBox* m_expandRows = nullptr;
    QLabel* m_rowCount = nullptr;
    QTableWidget* m_preview = nullptr;
    QToolButton* m_columns = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_refreshQueued = false;
};
