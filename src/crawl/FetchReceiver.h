#pragma once

class KstvUrl;

/// Where a record's request reports how it ended: the request scheduler that started it. Each
/// call is made on the main thread, either inside one of the connection's callbacks or on a later
/// pass tied to the fetch's context.
class FetchReceiver {
public:
    virtual ~FetchReceiver() = default;

    /// The answer gave the record a new status (its bad flag is to follow it).
    virtual void fetchStatusChanged(KstvUrl& record) = 0;
    /// The request ended as done: the record counts as checked.
    virtual void fetchDone(KstvUrl& record) = 0;
    /// A finished page whose links are to be read.
    virtual void fetchPageArrived(KstvUrl& page) = 0;
    /// The request of a done record has given up its slot (always on a later pass than `fetchDone`).
    virtual void fetchSlotFreed(KstvUrl& record) = 0;
    /// The record is to be requested again; its slot goes with it.
    virtual void fetchRetry(KstvUrl& record) = 0;
};
