#include "crawl/FinishActionStep.h"
#include "crawl/ScanObserver.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class PaneRecorder final : public ScanObserver {
public:
    void crawlHasFinished() override { panes.append(QStringLiteral("results choice")); }
    void showPageSearchResults() override { panes.append(QStringLiteral("page search")); }
    void showInsecureContent() override { panes.append(QStringLiteral("insecure content")); }
    QStringList panes;
};

}

// Each finish action leads to its own pane; loaded data, the orphan check (its own work comes
// later) and an unknown code lead to none.
TEST(FinishActionStep, EachActionShowsItsPane)
{
    struct Case {
        std::int32_t code;
        QStringList panes;
    };
    const Case cases[] = {
        { 0, { "results choice" } },
        { 6, {} },
        { 11, { "results choice" } },
        { 14, { "insecure content" } },
        { 15, {} },
        { 17, { "page search" } },
        { 12, {} },
    };
    for (const Case& c : cases) {
        PaneRecorder observer;
        FinishActionStep::take(finishActionFromCode(c.code), observer);
        EXPECT_EQ(observer.panes, c.panes) << "code " << c.code;
    }
}
