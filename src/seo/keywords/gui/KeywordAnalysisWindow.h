#pragma once

#include "seo/keywords/KeywordAnalysis.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QRadioButton;
class QTableWidget;

/// The keyword-phrase density window of one page: the page and its word count, the threshold
/// sentence, a choice of phrase length and the table of phrases with their count and density.
/// Phrases above the threshold are in the normal text colour, the others in light grey. It shows
/// a busy state while a page without kept content is read on a worker, and is computed once.
class KeywordAnalysisWindow final : public QWidget {
    Q_OBJECT
public:
    explicit KeywordAnalysisWindow(QWidget* parent = nullptr);

    /// Starts the analysis of a page; the table fills once its text is in.
    void setPage(const KeywordAnalysis::Page& page);
    const KeywordAnalysis& analysis() const { return m_analysis; }
    /// The chosen phrase length (1 to 4).
    int chosenLength() const;
    void chooseLength(int length);

    QLabel* urlField() const { return m_urlField; }
    QLabel* thresholdField() const { return m_thresholdField; }
    QRadioButton* lengthCell(int length) const;
    QTableWidget* table() const { return m_table; }
    QProgressBar* busyIndicator() const { return m_busy; }

private:
    void analysisReady();
    void reloadTable();
    bool darkAppearance() const;

    KeywordAnalysis m_analysis;
    QLabel* m_urlField = nullptr;
    QLabel* m_thresholdField = nullptr;
    QButtonGroup* m_lengths = nullptr;
    QTableWidget* m_table = nullptr;
    QProgressBar* m_busy = nullptr;
};
