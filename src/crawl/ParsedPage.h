#pragma once

#include "crawl/LinkPreparer.h"
#include "parse/KstvParser.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct ScanSettings;

/// What parsing one page needs: the page's bytes and the scan's settings, all owned by the job,
/// so that a worker thread reads nothing the main thread may change or free meanwhile.
struct PageParseJob {
    QByteArray data;
    std::shared_ptr<const ScanSettings> settings;
    TextEncoding encoding = TextEncodings::Utf8;
    bool plainText = false;
    bool isPDF = false;
    /// The rules the page's links are prepared by; none: they are prepared when it is filed.
    std::shared_ptr<const LinkPreparer::Rules> linkRules;
    /// The page's URL and whether its links are read as a sitemap's, as the links are prepared.
    QString pageUrl;
    bool xmlMode = false;
    /// Holds or ends the page's grammar check from the main thread (a pause, a stop); none: the
    /// check runs to its end.
    std::shared_ptr<const TextCheckGate> textChecks;
};

/// A page after its parse and its text checks: a plain result the main thread files onto the
/// page's record. The checks the settings leave off stay empty.
struct ParsedPage {
    /// Whether a parse was made (a parse may still give no parser).
    bool parsed = false;
    std::unique_ptr<KstvParser> parser;
    std::optional<bool> keywordStuffed;
    std::optional<qint64> spellingCount;
    QSet<QString> misspelledWords;
    std::optional<GrammarCount> grammar;
    /// The page's links made ready for filing, when the job had rules for them and the page
    /// gives links (a meta refresh is followed on the main thread instead).
    std::optional<PreparedLinks> links;
    /// The pool worker that parsed the page (-1: none), which also frees it: its allocations came
    /// from that thread's memory, and are in its cache.
    int parsedBy = -1;

    /// Parses `job` and runs the text checks its settings ask for. Runs on any thread; the spelling
    /// and grammar checkers are the calling thread's own.
    static ParsedPage parse(const PageParseJob& job);
    /// The text checks the settings ask for, on a parser made elsewhere; `gate` as the job's.
    void runTextChecks(const ScanSettings& settings, bool isPDF, const TextCheckGate* gate = nullptr);
};
