#pragma once

#include "model/FinishAction.h"
#include "platform/TextCodec.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

/// The fields of one scan that several roles of the crawl controller read: what the start found
/// out and the flags of the run. Where the scan stands (finished, rechecking, stopped) is the
/// controller's run state, not a field here.
struct ScanState {
    FinishAction actionWhenFinished = FinishAction::PlainScan;
    TextEncoding detectedEncoding = TextEncodings::None;
    bool plainTextMode = false;
    bool scanningXMLFile = false;
    bool scanningHttpsSite = false;
    bool httpLinkFoundOnHttpsSite = false;
    bool singlePage = false;
    bool dataEdited = false;
    bool carryOnRegardlessOfLowDiscSpace = false;
    /// The crawl waits for a person to answer the low-disc question: answers of requests in flight
    /// are still taken, but no request goes out. Not a run state of its own: a running scan and a
    /// recheck can both be held, and either goes on as it was once the question is answered.
    bool requestsHeld = false;
    /// The start was ambiguous and, unattended, taken as a page for this scan only.
    bool treatStartAsPage = false;
    /// The URL of the folder the scan is limited to.
    std::optional<QString> startingDir;
    /// The normalised starting URL.
    std::optional<QString> urlField;
    QString dataBelongsToID;
    QStringList searchTerms;
    /// Insecure-content entries: "type", "url", "array".
    QList<QVariantMap> insecureList;
    int numberOfThreadsDetached = 0;
    int nextUrlToCrawl = 0;
    int nextThreadNumber = 0;
};
