/*
 * Shows one SpellingReview in a window and passes the button clicks back to it. The review holds
 * the state: its changed signal runs refresh, which rewrites the widgets from it, so they keep
 * nothing of their own. A page handed to showForPage either opens at once, which brings the window
 * forward, or leaves it waiting with the busy bar. Closing the window after a page was opened
 * emits reviewFinished, once for each opening.
 */
#include "seo/spelling/gui/SpellingReviewDialog.h"

#include "model/UrlStrings.h"
#include "platform/Localiser.h"
#include "platform/Log.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

SpellingReviewDialog::SpellingReviewDialog(QWidget* parent)
    : QDialog(parent)
    , m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("spellingDialogue"));
    setWindowTitle(localised(QStringLiteral("Spelling and grammar")));
    setModal(false);

    m_urlField = new QLineEdit(this);
    m_urlField->setReadOnly(true);
    m_forWordField = new QLineEdit(this);
    m_forWordField->setReadOnly(true);
    m_extractField = new QLineEdit(this);
    m_extractField->setReadOnly(true);
    m_extractField->setMinimumWidth(420);
    m_infoField = new QLabel(this);
    m_suggestions = new QListWidget(this);
    m_spellingCell = new QRadioButton(localised(QStringLiteral("Spelling")), this);
    m_grammarCell = new QRadioButton(localised(QStringLiteral("Grammar")), this);
    m_spellingCell->setChecked(true);
    m_learnButton = new QPushButton(localised(QStringLiteral("Learn")), this);
    m_previousButton = new QPushButton(localised(QStringLiteral("Previous")), this);
    m_nextButton = new QPushButton(localised(QStringLiteral("Next")), this);
    m_visitButton = new QPushButton(localised(QStringLiteral("Visit")), this);
    m_busy = new QProgressBar(this);
    // A range from 0 to 0 makes Qt draw a bar that moves without showing a percentage, since the
    // loading time is unknown.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->hide();

    auto* form = new QFormLayout;
    form->addRow(localised(QStringLiteral("Page:")), m_urlField);
    form->addRow(localised(QStringLiteral("Word:")), m_forWordField);
    auto* modes = new QHBoxLayout;
    modes->addWidget(m_spellingCell);
    modes->addWidget(m_grammarCell);
    modes->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_visitButton);
    buttons->addStretch();
    buttons->addWidget(m_learnButton);
    buttons->addWidget(m_previousButton);
    buttons->addWidget(m_nextButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(modes);
    layout->addWidget(m_busy);
    layout->addWidget(m_extractField);
    layout->addWidget(m_infoField);
    layout->addWidget(m_suggestions, 1);
    layout->addLayout(buttons);

    connect(m_nextButton, &QPushButton::clicked, &m_review, &SpellingReview::next);
    connect(m_previousButton, &QPushButton::clicked, &m_review, &SpellingReview::previous);
    connect(m_learnButton, &QPushButton::clicked, &m_review, &SpellingReview::learnSpelling);
    connect(m_visitButton, &QPushButton::clicked, this, &SpellingReviewDialog::visit);
    // The clicked signal comes from the user alone. The toggled signal would also fire when
    // refresh sets the checked button, and would send a mode switch back into the review.
    connect(
        m_spellingCell, &QRadioButton::clicked, this, [this] { m_review.switchMode(SpellingReview::Mode::Spelling); });
    connect(
        m_grammarCell, &QRadioButton::clicked, this, [this] { m_review.switchMode(SpellingReview::Mode::Grammar); });
    connect(&m_review, &SpellingReview::changed, this, &SpellingReviewDialog::refresh);
    connect(&m_review, &SpellingReview::beep, this, [] { QApplication::beep(); });
    connect(&m_review, &SpellingReview::didLearnWord, this, &SpellingReviewDialog::didLearnWord);
    // The finish flag is cleared here and not in showForPage, so a window closed while its first
    // page is still loading emits no reviewFinished.
    connect(&m_review, &SpellingReview::opened, this, [this] {
        m_finishTold = false;
        show();
        raise();
        activateWindow();
    });
    connect(&m_review, &SpellingReview::openFailed, this, [this](const QString& url) {
        Log::line(1, QStringLiteral("spelling review could not read %1").arg(url));
        // The window opened only to wait for this page: nothing can be reviewed, so it goes.
        if (m_openedForThisPage)
            hide();
    });
    // No changed signal has come yet, so this call gives the widgets the review's starting state.
    refresh();
}

SpellingReviewDialog::~SpellingReviewDialog() = default;

void SpellingReviewDialog::showForPage(const SpellingReview::Page& page, const std::optional<QString>& word)
{
    // Visibility has to be read before the call below: if the review opens the page within that
    // call, the opened handler shows the window and the answer would be wrong. With the window
    // already showing one page, a second page that fails leaves it on screen, because the flag is
    // false.
    m_openedForThisPage = !isVisible();
    m_review.showForPageForWord(page, word);
    if (m_review.state() == SpellingReview::State::Loading && !isVisible())
        show();
}

void SpellingReviewDialog::refresh()
{
    const bool loading = m_review.state() == SpellingReview::State::Loading;
    const bool open = m_review.state() == SpellingReview::State::Open;
    m_busy->setVisible(loading);
    m_urlField->setText(m_review.url());
    m_forWordField->setText(m_review.forWord().value_or(QString()));
    const bool spelling = m_review.mode() == SpellingReview::Mode::Spelling;
    m_spellingCell->setChecked(spelling);
    m_grammarCell->setChecked(!spelling);
    m_spellingCell->setEnabled(open && m_review.modeChoiceEnabled());
    m_grammarCell->setEnabled(open && m_review.modeChoiceEnabled());
    m_learnButton->setEnabled(open && m_review.learnEnabled());
    m_nextButton->setEnabled(open);
    m_previousButton->setEnabled(open);
    m_infoField->setText(loading ? localised(QStringLiteral("Loading the page…")) : m_review.infoText());
    m_extractField->setText(m_review.extractText());
    // Setting the text of a line edit clears its selection, so the found word can be selected only
    // after the extract is in place.
    if (m_review.selectionLength() > 0)
        m_extractField->setSelection(int(m_review.selectionStart()), int(m_review.selectionLength()));
    m_suggestions->clear();
    m_suggestions->addItems(m_review.suggestions());
}

void SpellingReviewDialog::visit()
{
    const QString text = m_urlField->text();
    // The text is first taken as it stands, so an address that is already encoded is not encoded
    // twice. One with a bare space in its path fails the strict parse and is tried again in
    // encoded form. The scheme is tested as well because a plain "page.html" is a valid relative
    // URL that no browser could open.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        url = QUrl(UrlStrings::encodedURLString(text), QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        m_openUrl(url);
}

void SpellingReviewDialog::finishReview()
{
    if (m_finishTold)
        return;
    // Set before the signal goes out, so a slot that closes the window again cannot cause a second
    // one.
    m_finishTold = true;
    Q_EMIT reviewFinished();
}

// Closing from the title bar comes through here, and QDialog then rejects the dialog, which leads
// to done. Escape goes to done directly. Both call finishReview, and its flag lets one signal
// through.
void SpellingReviewDialog::closeEvent(QCloseEvent* event)
{
    finishReview();
    QDialog::closeEvent(event);
}

void SpellingReviewDialog::done(int result)
{
    finishReview();
    QDialog::done(result);
}

#include "moc_SpellingReviewDialog.cpp"
