/*
 * Checks the user agent presets: finding one by its title, and selecting one into a Defaults
 * object that the test reads back.
 */
#include "sites/UserAgentPresets.h"
#include "platform/Defaults.h"

#include <gtest/gtest.h>

// Choosing a preset stores its text as the user agent at once.
TEST(UserAgentPresets, SelectStoresTheText)
{
    Defaults defaults;
    const QString firefox = UserAgentPresets::select(QStringLiteral("Firefox 58"), defaults);
    EXPECT_EQ(
        firefox, QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10.13; rv:58.0) Gecko/20100101 Firefox/58.0"));
    EXPECT_EQ(defaults.string(QStringLiteral("userAgentString")), firefox);
    EXPECT_EQ(UserAgentPresets::presets().size(), 7);
    // An unknown title gives an empty text. It must not store that text, so the Firefox agent
    // chosen above is still there afterwards.
    EXPECT_TRUE(UserAgentPresets::select(QStringLiteral("No such"), defaults).isEmpty());
    EXPECT_EQ(defaults.string(QStringLiteral("userAgentString")), firefox);
    EXPECT_TRUE(UserAgentPresets::textForTitle(QStringLiteral("Tarvelin"))
                    .startsWith(QLatin1String("Mozilla/5.0 (compatible; Tarvelin/8; +")));
}
