#include "FixtureSite.h"

// A page that is also where another link redirects to is read once: its links are filed once,
// whether the redirect is followed before or after the page's own link is met.
TEST_F(FixtureSiteTest, RedirectTargetIsReadOnce)
{
    page("/target.html",
        htmlPage(QStringLiteral("Target"), links({ QStringLiteral("child.html"), QStringLiteral("gone.html") })));
    page("/child.html", htmlPage(QStringLiteral("Child"), QString()));
    page("/a.html", htmlPage(QStringLiteral("A"), links({ QStringLiteral("target.html") })));
    redirect("/old.html", 301, "/target.html");
    form().setSliderValue(QStringLiteral("numberOfThreads"), 1);
    for (const bool redirectFirst : { true, false }) {
        SCOPED_TRACE(redirectFirst ? "redirect linked first" : "target linked first");
        const QStringList order = redirectFirst ? QStringList { QStringLiteral("old.html"), QStringLiteral("a.html") }
                                                : QStringList { QStringLiteral("a.html"), QStringLiteral("old.html") };
        page("/index.html", htmlPage(QStringLiteral("Home"), links(order)));
        ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
        for (const char* name : { "/child.html", "/gone.html" }) {
            const KstvUrl* linked = record(QString::fromLatin1(name));
            ASSERT_NE(linked, nullptr) << name;
            EXPECT_EQ(linked->occurrencesCount(), 1) << name;
        }
        const int outbound = record(QStringLiteral("/old.html"))->outboundLinkCount()
            + record(QStringLiteral("/target.html"))->outboundLinkCount();
        EXPECT_EQ(outbound, 2);
        EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
    }
}
