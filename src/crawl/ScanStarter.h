#pragma once

#include "platform/TextCodec.h"
#include "platform/Url.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class ScanSession;
class ZozoRidazavHub;

/// Starts a scan: fills the new session the controller gives it, works out what kind of start it is (web site, local
/// page or folder, URL list, XML sitemap), limits the crawl to the starting folder, fills the
/// domains, reads robots.txt and the starting page off the main thread, and sends the first
/// request when they are back. Pausing meanwhile cancels the start.
class ScanStarter {
public:
    explicit ScanStarter(ZozoRidazavHub& hub);

    /// Runs the start of `session` (new, and the controller's current one) up to the two fetches;
    /// the rest follows on a later pass of the main loop.
    void start(ScanSession& session);
    /// Forgets a start whose fetches are still out.
    void cancel() { ++m_generation; }

    /// The folder a scan is limited to.
    struct FolderScope {
        /// The URL of the folder (or, for a file at the top of the site, of the site).
        std::optional<QString> startingDir;
        /// The rule that keeps links outside the folder from being followed; empty for none.
        QString folderRule;
        /// The folder shown as "Limiting scan to directory:"; empty for none.
        QString limitText;
    };
    /// Whether the path leaves open if its last part is a page or a folder; `lastComponent` is
    /// set to that part.
    static bool isAmbiguous(const QString& urlString, const Url& url, bool wordpressUrls, bool singlePage,
        QString* lastComponent = nullptr);
    /// The folder scope of a starting URL (`urlString` is its text as typed, `url` its parse).
    static FolderScope folderScope(const QString& urlString, const Url& url, bool wordpressUrls);
    /// The internal domains of a start: its host with its port (and, with ignore-subdomain, the
    /// host without "www."), or for a local file the "file:" prefix of its folder.
    static QStringList domainsFor(const Url& url, bool ignoreSubdomain);

    /// What the starting page tells: its declared encoding (0 when none) and whether its
    /// generator meta names the hosted site builder.
    struct PageFacts {
        TextEncoding encoding = TextEncodings::None;
        bool siteBuilder = false;
    };
    /// `contentType` is the page's Content-Type header value (empty for a local file): its
    /// charset outweighs the page's own declaration, a byte-order mark outweighs both.
    static PageFacts examineStartingPage(const QByteArray& bytes, const QByteArray& contentType = {});

private:
    /// The robots.txt of one origin; no text when it is missing or unreadable.
    struct RobotsFile {
        Url origin;
        std::optional<QString> text;
    };
    struct Fetched {
        /// The starting origin's file and, when the start redirects to another origin, that one's.
        std::vector<RobotsFile> robots;
        std::optional<QByteArray> page;
        QByteArray pageContentType;
    };

    bool readLocalFile(Url& url, QByteArray& bytes);
    void finish(quint64 generation, const Fetched& fetched);

    ZozoRidazavHub& m_hub;
    /// The session being started; valid while `m_generation` is the start's.
    ScanSession* m_session = nullptr;
    quint64 m_generation = 0;
};
