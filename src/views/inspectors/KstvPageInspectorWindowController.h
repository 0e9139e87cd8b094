#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <atomic>

class KstvInspectors;
class KstvUrl;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

/// The page inspector: the facts of one crawled page (address, title, distance, headings,
/// description, keywords, times, images, size, counts, canonical, dates, links to it, robots
/// flags), its possible duplicates and its meta tags. Filled once when it opens: it shows the page
/// as it was then.
///
/// A window of the site window, released when closed.
class KstvPageInspectorWindowController final : public QWidget {
    Q_OBJECT
public:
    KstvPageInspectorWindowController(KstvInspectors& inspectors, KstvUrl* page, QWidget* parent = nullptr);
    ~KstvPageInspectorWindowController() override;

    static int liveCount() { return s_live.load(); }

    KstvUrl* lcurl() const { return m_lcurl; }

    void visitPage();
    void duplicatesTableVisit();
    void duplicatesTableCopy();

    /// The fact field of an outlet name ("inspectorTitle", "inspectorFileSize", ...); null for
    /// another name.
    QLineEdit* field(const QString& name) const;
    QPlainTextEdit* headingsView() const { return m_headings; }
    QCheckBox* noindexCheckbox() const { return m_noindex; }
    QCheckBox* nofollowCheckbox() const { return m_nofollow; }
    QTableWidget* duplicatesTableView() const { return m_duplicatesTable; }
    QTableWidget* metadataTableView() const { return m_metadataTable; }

private:
    void buildWindow();
    void windowDidLoad();
    KstvUrl* selectedDuplicate() const;

    static inline std::atomic<int> s_live { 0 };

    KstvInspectors& m_inspectors;
    KstvUrl* m_lcurl;
    QList<KstvUrl*> m_duplicates;
    QList<QLineEdit*> m_fields;
    QPlainTextEdit* m_headings = nullptr;
    QCheckBox* m_noindex = nullptr;
    QCheckBox* m_nofollow = nullptr;
    QTableWidget* m_duplicatesTable = nullptr;
    QTableWidget* m_metadataTable = nullptr;
};
