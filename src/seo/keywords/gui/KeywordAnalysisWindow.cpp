/*
 * Fills the keyword density window from a KeywordAnalysis member. A page given to setPage() clears
 * the old rows and shows the busy bar; once the analysis signals that it is ready, analysisReady()
 * writes the texts and radio titles and fills the table. After that, choosing another phrase
 * length only redraws from the finished listings, without a new count. The button group's ids are
 * the phrase lengths themselves, so the checked id picks its listing directly.
 */
#include "seo/keywords/gui/KeywordAnalysisWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Indexed by phrase length minus one; %1 takes the number of phrases above the threshold.
const char* const lengthTitles[] = { "Single word (%1)", "Two words (%1)", "Three words (%1)", "Four words (%1)" };

} // namespace

KeywordAnalysisWindow::KeywordAnalysisWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("Keyword Analysis"));
    // Closing only hides the window, so it can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_urlField = new QLabel(this);
    m_urlField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_thresholdField = new QLabel(this);
    m_thresholdField->setWordWrap(true);
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->hide();

    auto* lengthRow = new QHBoxLayout;
    m_lengths = new QButtonGroup(this);
    for (int length = 1; length <= KeywordDensity::maxPhraseLength; ++length) {
        auto* cell = new QRadioButton(QString::fromLatin1(lengthTitles[length - 1]).arg(0), this);
        m_lengths->addButton(cell, length);
        lengthRow->addWidget(cell);
    }
    m_lengths->button(1)->setChecked(true);
    connect(m_lengths, &QButtonGroup::idClicked, this, &KeywordAnalysisWindow::reloadTable);

    m_table = new QTableWidget(0, 3, this);
    m_table->setHorizontalHeaderLabels({ tr("Phrase"), tr("Count"), tr("Density (%)") });
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_urlField);
    layout->addWidget(m_busy);
    layout->addLayout(lengthRow);
    layout->addWidget(m_table);
    layout->addWidget(m_thresholdField);
    resize(520, 480);

    connect(&m_analysis, &KeywordAnalysis::ready, this, &KeywordAnalysisWindow::analysisReady);
}

void KeywordAnalysisWindow::setPage(const KeywordAnalysis::Page& page)
{
    m_urlField->setText(page.url);
    m_thresholdField->clear();
    m_table->setRowCount(0);
    // Shown before the analysis starts, so a ready signal sent during the call below still finds
    // the bar to hide.
    m_busy->show();
    m_analysis.setPage(page);
}

int KeywordAnalysisWindow::chosenLength() const
{
    // checkedId() is -1 when no button is checked, which falls back to single words.
    const int id = m_lengths->checkedId();
    return id >= 2 && id <= KeywordDensity::maxPhraseLength ? id : 1;
}

void KeywordAnalysisWindow::chooseLength(int length)
{
    if (QAbstractButton* cell = m_lengths->button(length)) {
        // setChecked() does not emit idClicked, so the table has to be reloaded here.
        cell->setChecked(true);
        reloadTable();
    }
}

QRadioButton* KeywordAnalysisWindow::lengthCell(int length) const
{
    return qobject_cast<QRadioButton*>(m_lengths->button(length));
}

// Lightness runs from 0 to 255, so the darker half counts as dark.
bool KeywordAnalysisWindow::darkAppearance() const { return palette().color(QPalette::Window).lightness() < 128; }

void KeywordAnalysisWindow::analysisReady()
{
    m_busy->hide();
    m_urlField->setText(m_analysis.urlText());
    m_thresholdField->setText(m_analysis.thresholdText(darkAppearance()));
    for (int length = 1; length <= KeywordDensity::maxPhraseLength; ++length) {
        m_lengths->button(length)->setText(
            QString::fromLatin1(lengthTitles[length - 1]).arg(m_analysis.density().listing(length).aboveThreshold));
    }
    reloadTable();
}

void KeywordAnalysisWindow::reloadTable()
{
    // A length may be clicked while the page is still being read; analysisReady() reloads the
    // table later.
    if (m_analysis.state() != KeywordAnalysis::State::Ready)
        return;
    const KeywordDensity& density = m_analysis.density();
    const KeywordDensity::Listing& listing = density.listing(chosenLength());
    const QColor normal = darkAppearance() ? Qt::white : Qt::black;
    const QColor faint = Qt::lightGray;
    m_table->setRowCount(int(listing.phrases.size()));
    for (int row = 0; row < int(listing.phrases.size()); ++row) {
        const KeywordDensity::Phrase& phrase = listing.phrases[std::size_t(row)];
        // Phrases come highest count first, so those above the threshold are the leading rows:
        // with aboveThreshold 3, rows 0 to 2 get the normal colour.
        const QColor colour = row < listing.aboveThreshold ? normal : faint;
        const QString cells[] = { phrase.phrase, QString::number(phrase.count), density.densityText(phrase.count) };
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setForeground(colour);
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item and deletes the one it replaces.
            m_table->setItem(row, column, item);
        }
    }
}

#include "moc_KeywordAnalysisWindow.cpp"
