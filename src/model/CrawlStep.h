#pragma once

#include <cstdint>

/// How far the treatment of a record got: the fetch writes the negative steps as its answer
/// arrives, page processing the positive ones as it reads the page. Only for tracing a record that
/// stopped somewhere; shown (column "crawlstatus") as its number, which is the enum's value.
enum class CrawlStep : std::int8_t {
    None = 0, ///< not requested yet

    // The fetch.
    ResponseStarted = -20, ///< the response callback starts
    ResponseFlagsSet = -19, ///< the answer's status and content flags are set
    HeadAnswered = -18, ///< a HEAD request was answered: the body is not wanted
    BodyOfNoUse = -17, ///< cancelled: the body is of no use
    ExternalPageCancelled = -16, ///< cancelled: the body of an external page
    NotInStartingSitemap = -15, ///< cancelled: not XML, under an XML sitemap that started the scan
    CollectingBody = -14, ///< the body is being collected
    BodyPieceArrived = -6, ///< a piece of the body arrived
    HeadBodyPieceDropped = -5, ///< a piece of body arrived for a HEAD request and was dropped
    FinishStarted = -4, ///< the finish callback starts
    MetaRefreshExamined = -3, ///< the finished page is a meta refresh being examined
    Counted = -2, ///< the record is done and has been counted
    ImageNotRead = -1, ///< the record is an image: no links are read from it

    // Page processing.
    TreatmentStarted = 1, ///< reading the page started
    UrlValid = 2, ///< the page's URL text made a valid URL
    NotRedirectedToKnown = 3, ///< it did not redirect to a URL that is a record of its own
    WithinDomains = 4, ///< it lies within the scan's domains
    NotSinglePageExcluded = 5, ///< single-page mode did not exclude it
    NotBlacklisted = 6, ///< it is not blacklisted
    NofollowPassed = 7, ///< the nofollow test let it through
    ParsedType = 8, ///< its type is one that is parsed
    CopyingPageData = 9, ///< the parser is made (or there is none) and page data is copied
    LinksAboutToBeRead = 10, ///< base URL and canonical done
    NoContent = 11, ///< the parsed page has no content
    LinkWalkConsidered = 12, ///< not a recheck of chosen records: the link walk is considered
    LinkWalkRuns = 20, ///< within the levels and links limits: the links are walked
};

/// The number a step is shown as.
constexpr std::int32_t crawlStepCode(CrawlStep step) { return static_cast<std::int32_t>(step); }
