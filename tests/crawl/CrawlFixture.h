#pragma once

#include "TestSupport.h"

#include "crawl/CrawlHooks.h"
#include "crawl/CrawlSite.h"
#include "crawl/ScanObserver.h"
#include "crawl/ScanUi.h"
#include "crawl/ZozoRidazavHub.h"
#include "model/KstvUrl.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "sites/KstvSettingsForm.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

/// A site held in memory: its form, its starting URL and its rule lists.
class FakeCrawlSite : public CrawlSite {
public:
    FakeCrawlSite()
    {
        // A links limit of 0 keeps no records, so the form starts with one far above what a small
        // test site needs.
        m_form.setText(QStringLiteral("linksLimitField"), QStringLiteral("6000000"));
        m_form.setText(QStringLiteral("defaultLocalFileName"), QStringLiteral("index.html"));
    }
    KstvSettingsForm& form() override { return m_form; }
    const KstvSettingsForm& form() const override { return m_form; }
    QString startingUrl() const override { return url; }
    void setStartingUrl(const QString& text) override
    {
        url = text;
        // Shares its counter with synchronise(). A test that assigns url directly leaves the count
        // alone.
        ++storedWrites;
    }
    QString siteId() const override { return shownId; }
    QStringList checkBlacklist() const override { return checkList; }
    QStringList followBlacklist() const override { return followList; }
    QStringList followWhitelist() const override { return whiteList; }
    QStringList ignoreList() const override { return ignore; }
    void synchronise() override { ++storedWrites; }
    void setStatusAndDateStampForCurrentSite(const QString& text) override { stamps.append(text); }
    bool countKeywords() const override { return false; }
    std::optional<QVariantMap> sitemapRuleThatApplies(const QString&) const override { return std::nullopt; }

    QString url;
    /// The site the window shows.
    QString shownId = QStringLiteral("20240101-120000");
    // Handed out as they stand at each call, so a test fills them before the controller asks.
    QStringList checkList, followList, whiteList, ignore;
    int storedWrites = 0;
    QStringList stamps;

private:
    KstvSettingsForm m_form;
};

/// Remembers what the scan showed.
class RecordingScanObserver : public ScanObserver {
public:
    void runStateChanged(ScanRunState state, GoAction go) override
    {
        // Both lists grow in the same call, so equal indexes belong to the same change of state.
        states.append(state);
        goActions.append(go);
    }
    void setLimitCrawl(const QString& folder) override { limit = folder; }
    void crawlDidntGetOffGround() override { ++didntStart; }
    void updateScanningProgress(std::int64_t maximum, std::int64_t value, std::int64_t) override
    {
        // Keeps the maximum and the value as a pair; the third number is dropped.
        progress.append({ maximum, value });
    }
    void updateInfoLinksChecked(const QString& text) override { linksChecked.append(text); }
    void updateInfoPagesChecked(const QString& text) override { pagesChecked.append(text); }
    void setDockProgress(int step, bool, double) override { dockSteps.append(step); }
    void setSitemapInfo(const QString& text, bool showButton) override
    {
        sitemapInfo = text;
        sitemapButtonShown = showButton;
    }

    QList<ScanRunState> states;
    QList<GoAction> goActions;
    QString limit;
    int didntStart = 0;
    QList<QPair<std::int64_t, std::int64_t>> progress;
    QStringList linksChecked;
    QStringList pagesChecked;
    QList<int> dockSteps;
    QString sitemapInfo;
    // Starts true, so a later false proves that setSitemapInfo() ran and hid the button.
    bool sitemapButtonShown = true;
};

/// Records the requests the controller would send.
class RecordingHooks : public CrawlHooks {
public:
    // Only the address is noted. No request goes out from here and the record gets no answer.
    void sendAsyncServerResponse(KstvUrl* record) override { sent.append(record->getActualLinkUrl()); }
    void getNextUrlToCrawl(KstvUrl*) override { ++fills; }
    QStringList sent;
    int fills = 0;
};

/// Answers the scan's questions as told and counts them.
class AnsweringScanUi : public ScanUi {
public:
    void beep() override { ++beeps; }
    AmbiguousStartAnswer askAmbiguousStartingUrl(const QString& last) override
    {
        // The preset answer is returned at once, so the scan does not wait for a person. The same
        // list takes addresses and fixed words such as "disc" and "memory", in the order of the
        // calls.
        asked.append(last);
        return ambiguous;
    }
    LowDiscSpaceAnswer askLowDiscSpace() override
    {
        asked.append(QStringLiteral("disc"));
        return disc;
    }
    void showUnsupportedUrl(const QString& text) override { asked.append(text); }
    void showErrorOpeningFile(const QString& text) override { asked.append(text); }
    void showMemoryAlert() override { asked.append(QStringLiteral("memory")); }
    bool warnAboutFewResults(const QString& text) override
    {
        fewResults.append(text);
        return diagnose;
    }
    void showDiagnostic() override { asked.append(QStringLiteral("diagnosis")); }

    AmbiguousStartAnswer ambiguous = AmbiguousStartAnswer::IsPage;
    LowDiscSpaceAnswer disc = LowDiscSpaceAnswer::Pause;
    bool diagnose = false;
    QStringList asked;
    QStringList fewResults;
    int beeps = 0;
};

/// A static HTTP server on 127.0.0.1 serving a temporary folder; it logs each request line.
class TestHttpServer {
public:
    TestHttpServer()
    {
        m_process.setWorkingDirectory(m_dir.path());
        // Port 0 lets the system pick a free port, so servers running side by side do not collide.
        // With -u Python does not buffer its output; otherwise the line naming the port could stay
        // in the buffer while the wait below runs out.
        m_process.start(QStringLiteral("python3"),
            { QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), m_dir.path() });
        TestSupport::waitUntil(
            [this] {
                // Each read empties the process's buffer, so the pieces are joined before the
                // search.
                m_out += m_process.readAllStandardOutput();
                return QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromUtf8(m_out)).hasMatch();
            },
            std::chrono::minutes(2)); // Python starts slowly on a loaded machine.
        // A line with "port 54321" gives 54321. If the wait ran out without a match, the captured
        // text is empty and the port becomes 0.
        m_port = QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromUtf8(m_out)).captured(1).toInt();
    }
    ~TestHttpServer()
    {
        // Asks Python to exit and gives it up to three seconds, before the members are destroyed.
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // Python opens the file when a request comes in, so a page can be added or replaced while the
    // server runs. A failed open records a test failure and leaves put(), but the calling test
    // goes on.
    void put(const QString& path, const QByteArray& bytes)
    {
        const QString file = m_dir.filePath(path);
        // Creates the folders in between, so a path such as "sub/x.html" works.
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    /// Paths requested so far, in order.
    QStringList requests()
    {
        // The server logs its requests to standard error. The text is kept and parsed from the
        // beginning on each call, so the list covers the server's whole life; to see only new
        // requests, remember the earlier size and skip that many. Just GET lines match, and the
        // extra line logged for a 404 is not counted twice.
        m_err += m_process.readAllStandardError();
        QStringList paths;
        static const QRegularExpression line(QStringLiteral("\"GET (\\S+) HTTP"));
        auto it = line.globalMatch(QString::fromUtf8(m_err));
        while (it.hasNext())
            paths.append(it.next().captured(1));
        return paths;
    }

private:
    // Declared before the process, so the folder is removed only after the process object is gone.
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
    int m_port = 0;
};

/// A controller over a fake site with in-memory defaults.
class CrawlFixture : public ::testing::Test {
protected:
    CrawlFixture()
        : defaults(std::make_unique<Defaults>())
    {
        Log::setDefaults(defaults.get());
        Log::setFilePath({});
        ZozoRidazavHub::Services services;
        services.site = &site;
        services.defaults = defaults.get();
        services.observer = &observer;
        services.hooks = &hooks;
        services.ui = &ui;
        // Reads the member at each call, so a test can change the free space after the hub is
        // built.
        services.freeDiscSpace = [this] { return freeSpace; };
        hub = std::make_unique<ZozoRidazavHub>(services);
    }
    ~CrawlFixture() override
    {
        // The hub goes first, while the objects it points to and the log's defaults still exist.
        // The log then lets go of its pointer before the defaults are destroyed.
        hub.reset();
        Log::setDefaults(nullptr);
    }

    KstvSettingsForm& form() { return site.form(); }

    /// Starts a scan of `url` and waits until the first request is sent (or the start ends).
    bool startAndWait(const QString& url, FinishAction action = FinishAction::PlainScan)
    {
        site.url = url;
        // Requests left from an earlier scan would end the wait below at once.
        hooks.sent.clear();
        hub->startScan(action);
        // True also when the scan went idle or failed, and false only on a timeout, so a caller
        // that needs a running scan must check runState() as well.
        return TestSupport::waitUntil([this] {
            return !hooks.sent.isEmpty() || hub->runState() == ScanRunState::Idle
                || hub->runState() == ScanRunState::Failed;
        });
    }

    // Declared first, so it is in place before the defaults are built and outlives the members
    // below.
    TestSupport::IsolatedHome home;
    std::unique_ptr<Defaults> defaults;
    FakeCrawlSite site;
    RecordingScanObserver observer;
    RecordingHooks hooks;
    AnsweringScanUi ui;
    // 10 GiB, or 10737418240 bytes. The cast comes first because the product does not fit in a
    // 32-bit int.
    qint64 freeSpace = qint64(10) * 1024 * 1024 * 1024;
    std::unique_ptr<ZozoRidazavHub> hub;
};
