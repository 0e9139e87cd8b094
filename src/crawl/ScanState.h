#pragma once

#include "platform/TextCodec.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

/// The fields of one scan that several roles of the crawl controller read: what the start found
/// out and the flags of the run.
struct ScanState {
    int actionWhenFinished = 0;
    TextEncoding detectedEncoding = TextEncodings::None;
    bool plainTextMode = false;
    bool scanningXMLFile = false;
    bool scanningHttpsSite = false;
    bool httpLinkFoundOnHttpsSite = false;
    bool stopPressed = false;
    bool crawlFinished = false;
    bool rechecking = false;
    bool singlePage = false;
    bool dataEdited = false;
    bool carryOnRegardlessOfLowDiscSpace = false;
    /// The crawl waits for a person to answer a question: answers of requests in flight are
    /// still taken, but no request goes out.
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
