#include "LocalSite.h"
#include "TestSupport.h"

#include "platform/CookieJar.h"
#include "platform/web/DownloadRefusal.h"
#include "platform/web/RenderProfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// A page that offers a file for download gets it cancelled in the window's web views: nothing is
// written to the download folder.
TEST(DownloadRefusal, OfferedDownloadIsCancelled)
{
    LocalSite site;
    site.add("/report.zip",
        LocalSite::page("PK-not-really-a-zip", "application/zip", 200,
            { "Content-Disposition: attachment; filename=\"report.zip\"" }));
    QTemporaryDir downloads;
    CookieJar jar;
    RenderProfile profile(jar);
    profile.profile()->setDownloadPath(downloads.path());
    QList<QWebEngineDownloadRequest*> requests;
    // Connected after the refusal the profile installs, so it sees the request once refused.
    QObject::connect(profile.profile(), &QWebEngineProfile::downloadRequested,
        [&](QWebEngineDownloadRequest* request) { requests.append(request); });
    QWebEnginePage page(profile.profile());
    page.load(QUrl(site.url("/report.zip")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !requests.isEmpty(); }, 60s));
    EXPECT_EQ(requests.first()->state(), QWebEngineDownloadRequest::DownloadCancelled);
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::Files).isEmpty());
}
