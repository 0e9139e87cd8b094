#pragma once

#include "seo/spelling/SpellingReview.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QUrl;

/// The review window of one page's spelling or grammar errors. It opens at once in a busy state
/// while a page without kept content is fetched, and closes again when the page cannot be read.
class SpellingReviewDialog final : public QDialog {
    Q_OBJECT
public:
    explicit SpellingReviewDialog(QWidget* parent = nullptr);
    ~SpellingReviewDialog() override;

    void showForPage(const SpellingReview::Page& page, const std::optional<QString>& word);
    SpellingReview& review() { return m_review; }
    /// Opens web addresses (the default browser unless replaced).
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }

    QLineEdit* urlField() const { return m_urlField; }
    QLineEdit* extractField() const { return m_extractField; }
    QLabel* infoField() const { return m_infoField; }
    QLineEdit* forWordField() const { return m_forWordField; }
    QListWidget* suggestionList() const { return m_suggestions; }
    QPushButton* learnButton() const { return m_learnButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    QPushButton* previousButton() const { return m_previousButton; }
    QRadioButton* spellingCell() const { return m_spellingCell; }
    QRadioButton* grammarCell() const { return m_grammarCell; }
    QProgressBar* busyIndicator() const { return m_busy; }

Q_SIGNALS:
    /// The window closed after a page was open.
    void reviewFinished();
    void didLearnWord(const std::optional<QString>& word);

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void refresh();
    void visit();
    void finishReview();

    SpellingReview m_review;
    std::function<void(const QUrl&)> m_openUrl;
    bool m_openedForThisPage = false;
    bool m_finishTold = true;
    QLineEdit* m_urlField = nullptr;
    QLineEdit* m_extractField = nullptr;
    QLabel* m_infoField = nullptr;
    QLineEdit* m_forWordField = nullptr;
    QListWidget* m_suggestions = nullptr;
    QRadioButton* m_spellingCell = nullptr;
    QRadioButton* m_grammarCell = nullptr;
    QPushButton* m_learnButton = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_visitButton = nullptr;
    QProgressBar* m_busy = nullptr;
};
