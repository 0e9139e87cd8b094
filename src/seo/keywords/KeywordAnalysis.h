#pragma once

#include "seo/keywords/KeywordDensity.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class KstvUrl;

/// Obtains one page's visible text and counts its keyword phrases once, without widgets. The text
/// comes from the content the scan kept, else from the page's archived copy, else from a fetch on
/// a worker thread while the analysis shows its busy state, so the window never waits for the
/// network. A page whose text cannot be obtained is analysed as an empty text.
class KeywordAnalysis final : public QObject {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Ready };
    struct Page {
        QString url;
        QByteArray keptContent;
        std::optional<QString> archivePath;
    };

    explicit KeywordAnalysis(QObject* parent = nullptr);

    /// The page as a scan recorded it.
    static Page pageOf(const KstvUrl& url);
    /// Starts the analysis; `ready()` follows, at once when no fetch is needed.
    void setPage(const Page& page);

    State state() const { return m_state; }
    QString url() const { return m_url; }
    const KeywordDensity& density() const { return m_density; }
    /// "%1 (%2 words)" with the page's URL and its word count.
    QString urlText() const;
    /// The sentence naming the colour of the phrases above the threshold.
    QString thresholdText(bool darkAppearance) const;

Q_SIGNALS:
    /// The counts are in.
    void ready();

private:
    void textArrived(const QString& text);

    State m_state = State::Empty;
    QString m_url;
    KeywordDensity m_density;
    // Bumped by every page set, so a fetch that arrives after a newer page is dropped.
    std::uint64_t m_openings = 0;
};
