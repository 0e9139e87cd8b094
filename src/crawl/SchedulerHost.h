#pragma once

#include "crawl/RequestBuilder.h"

class Defaults;
class Diagnostic;
class KstvUrl;
struct ScanState;

/// What the request scheduler needs from the crawl controller.
class SchedulerHost {
public:
    virtual ~SchedulerHost() = default;

    virtual ScanState& scanState() = 0;
    /// The slider value of the request slots, read afresh at every test.
    virtual int requestSlots() const = 0;
    /// The delay between requests in seconds, read afresh for every record sent.
    virtual double requestDelay() const = 0;
    /// The record at `index` of the scan's URL collection; null past the end.
    virtual KstvUrl* urlAt(int index) const = 0;
    /// The end-of-scan test, asked when the walk found nothing to send.
    virtual void isFinished() = 0;
    /// A recheck is over: reload the views and leave the rechecking state.
    virtual void endRecheck() = 0;
    /// The request settings as they are now.
    virtual RequestSettings requestSettings() const = 0;
    virtual Defaults& defaults() = 0;
    virtual Diagnostic& diagnostic() = 0;
};
