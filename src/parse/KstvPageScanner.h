#pragma once

#include <QtGlobal>

class KstvParser;

/// The single pass of the page parser over one page's bytes. It fills the parser's result fields
/// and is gone when the pass ends.
///
/// The pass is one loop over the bytes: text runs between tags are handed on whole (found with
/// memchr), tags are read attribute by attribute, and attribute values are kept as spans of the
/// page itself, so nothing is copied or decoded until a value is known to be wanted. Script,
/// style and comment content is skipped as raw text.
///
/// Head and body. The head phase (title, canonical, base, meta tags, robots marks, linked files)
/// ends at "</head" or "<body". A page without either is read in full by both phases; to read
/// it only once, the body rules run from the first byte alongside the head rules, and what they
/// collected is thrown away when the head turns out to end.
class KstvPageScanner {
public:
    explicit KstvPageScanner(KstvParser& parser);
    ~KstvPageScanner();
    KstvPageScanner(const KstvPageScanner&) = delete;
    KstvPageScanner& operator=(const KstvPageScanner&) = delete;

    void run();

private:
    struct State;
    KstvParser& m_parser;
};
