#include "ScanWindow.h"

#include "sites/ScanSettings.h"

namespace {

/// One window scanning a site of its own; the same pages on each site, each answer waiting a
/// little, so that two scans overlap.
struct Window : ScanWindow {
    explicit Window(Defaults& defaults)
        : ScanWindow(defaults, 5, 2)
    {
    }

    void serveSite()
    {
        const QByteArray head = "<link rel=\"stylesheet\" href=\"/style.css\"><script src=\"/app.js\"></script>";
        const QByteArray index = htmlPage(QStringLiteral("Home"),
            QStringLiteral("<img src=\"/pic.png\" alt=\"p\">") + links({ QStringLiteral("/two.html") }),
            QString::fromLatin1(head));
        const QByteArray two = htmlPage(
            QStringLiteral("Two"), QStringLiteral("<img src=\"/pic.png\" alt=\"p\">"), QString::fromLatin1(head));
        for (const auto& [path, body] :
            { std::pair { QByteArray("/"), index }, std::pair { QByteArray("/two.html"), two } }) {
            server.route(path, [body](ScriptedHttpServer::Exchange& exchange) {
                if (!exchange.pause(50ms))
                    return;
                exchange.respond(200, { { "Content-Type", "text/html" } }, body);
            });
        }
        for (const char* path : { "/pic.png", "/style.css", "/app.js" })
            server.route(path, [](ScriptedHttpServer::Exchange& exchange) {
                exchange.respond(200, { { "Content-Type", "text/plain" } }, "x");
            });
    }
};

} // namespace

// Two windows scan two sites at once with different image and linked-file switches: each scan
// finds what its own settings ask for, and neither writes its switches into the defaults the
// windows share.
TEST(TwoWindowsCrawl, EachScanKeepsItsOwnSettings)
{
    TestSupport::IsolatedHome home;
    Log::setFilePath({});
    Defaults defaults;
    Window images(defaults);
    Window linkedFiles(defaults);
    images.site.form().setOn(QStringLiteral("imgButton"), true);
    images.site.form().setOn(QStringLiteral("linkedFilesButton"), false);
    linkedFiles.site.form().setOn(QStringLiteral("imgButton"), false);
    linkedFiles.site.form().setOn(QStringLiteral("linkedFilesButton"), true);
    for (Window* window : { &images, &linkedFiles })
        window->serveSite();
    const QVariantMap storedBefore = defaults.storedValues();

    images.hub->startScan();
    linkedFiles.hub->startScan();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return images.hub->runState() == ScanRunState::Finished
                && linkedFiles.hub->runState() == ScanRunState::Finished;
        },
        60s));

    EXPECT_EQ(
        images.paths(), (QStringList { QStringLiteral("/"), QStringLiteral("/pic.png"), QStringLiteral("/two.html") }));
    EXPECT_EQ(linkedFiles.paths(),
        (QStringList { QStringLiteral("/"), QStringLiteral("/app.js"), QStringLiteral("/style.css"),
            QStringLiteral("/two.html") }));
    EXPECT_TRUE(images.hub->settings().parser.checkImages);
    EXPECT_FALSE(images.hub->settings().parser.linkedFiles);
    EXPECT_FALSE(linkedFiles.hub->settings().parser.checkImages);
    EXPECT_TRUE(linkedFiles.hub->settings().parser.linkedFiles);
    EXPECT_EQ(defaults.storedValues(), storedBefore);
}
