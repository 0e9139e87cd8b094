#include "platform/Log.h"

#include "platform/Defaults.h"

#include "../support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Lines pass the gate when the verbosity is at least their level; level 0 always passes; a change
// of the default takes effect at once although the value is cached.
TEST(Log, GatedByVerbosityAndFollowsChanges)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/logs/test.log";
    Defaults defaults;
    defaults.registerDefaults({ { "verbosity", 0 } });
    Log::setDefaults(&defaults);
    Log::setFilePath(path);
    Log::setStandardErrorEnabled(false);

    Log::line(0, "always");
    Log::line(1, "hidden at 0");
    EXPECT_FALSE(Log::enabled(1));
    defaults.set("verbosity", "2");
    EXPECT_EQ(Log::verbosity(), 2);
    Log::line(2, "shown at 2");
    Log::format(1, "%s has returned %d", "https://example.org/", 429);
    Log::line(3, "hidden at 2");
    defaults.remove("verbosity");
    Log::line(1, "hidden after removal");

    Log::setDefaults(nullptr);
    Log::setFilePath({});
    Log::setStandardErrorEnabled(true);

    const QString written = QString::fromUtf8(TestSupport::readTestData(dir.path(), "logs/test.log"));
    const QStringList lines = written.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << written.toStdString();
    EXPECT_TRUE(lines[0].endsWith(" always"));
    EXPECT_TRUE(lines[1].endsWith(" shown at 2"));
    EXPECT_TRUE(lines[2].endsWith(" https://example.org/ has returned 429"));
}
