/*
 * Exercises the two kinds of rules a site carries: the blacklist rules, kept as comma-separated
 * strings and shown as one table, and the sitemap rules, kept as a list of dictionaries. The tests
 * act through the manager and then look both at its getters and at the site in the collection, so
 * a change that stays in the manager without being stored is caught. Table rows are positions
 * across several lists, so the row numbers used here depend on the rules set up by the fixture.
 */
#include "SitesFixture.h"

namespace {

// Starts each test with site s1 selected and three rules in place: i1 and i2 in the ignore list
// take rows 0 and 1, and c1 in the check list takes row 2. The two follow lists are absent, so the
// first rule added to one of them lands on row 3.
class RulesTest : public SitesFixture {
protected:
    void SetUp() override
    {
        startWithStoredSites({ QVariantMap { { "id", QStringLiteral("s1") }, { "ignorelist", QStringLiteral("i1,i2") },
            { "checkBlacklist", QStringLiteral("c1") } } });
        ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s1")));
    }

    // Fills in the form as a person would and then adds the rule. In containsTag 1 means "does not
    // contain"; in listTag 2 is the do-not-follow list and 3 the only-follow list.
    void addRule(const QString& text, int containsTag, int listTag)
    {
        form().setText(QStringLiteral("blacklistRulesTextField"), text);
        form().selectItemAtIndex(QStringLiteral("blacklistRulesContainsButton"), containsTag);
        form().selectItemAtIndex(QStringLiteral("blacklistRulesRuleButton"), listTag);
        manager->addBlacklistRule();
    }

    // Reads the site afresh from the collection at each call, so call it after the change under
    // test. The site must exist, since the optional is dereferenced unchecked.
    QVariantMap stored() { return *collection->websiteWithID(QStringLiteral("s1")); }
};

QVariantMap sitemapRule(const char* contains, bool match, const char* priority)
{
    return { { QStringLiteral("contains"), QString::fromLatin1(contains) }, { QStringLiteral("match"), match },
        { QStringLiteral("priority"), QString::fromLatin1(priority) },
        { QStringLiteral("update"), QStringLiteral("weekly") } };
}

}

// Rows of the rules table run through the four lists in order; a row past the last rule is none.
TEST_F(RulesTest, TableRowsMapOntoLists)
{
    EXPECT_EQ(manager->blacklistRulesRowCount(), 3);
    EXPECT_EQ(manager->blacklistRuleAtIndex(2), QStringLiteral("c1"));
    EXPECT_EQ(manager->blacklistRulesValue(2, QStringLiteral("rulename")), QStringLiteral("Do not check"));
    EXPECT_EQ(manager->blacklistRuleAtIndex(3), std::nullopt);

    // Row 3 is one past the last rule and must delete nothing. Row 2 is then turned into position
    // 0 of the check list, whose stored string becomes empty while the ignore list stays as it
    // was.
    manager->deleteBlacklistRule(3);
    EXPECT_EQ(manager->blacklistRulesRowCount(), 3);
    manager->deleteBlacklistRule(2);
    EXPECT_TRUE(manager->getCheckBlacklistArray().isEmpty());
    EXPECT_EQ(stored().value(QStringLiteral("checkBlacklist")), QString());
    EXPECT_EQ(stored().value(QStringLiteral("ignorelist")), QStringLiteral("i1,i2"));
}

// A "does not contain" rule is stored with "!" and shown without it; editing keeps the "!".
TEST_F(RulesTest, AddShowAndEditNegatedRule)
{
    addRule(QStringLiteral("/private/"), 1, 2);
    EXPECT_EQ(manager->getFollowBlacklistArray(), QStringList({ QStringLiteral("!/private/") }));
    // Only the ending is compared here; after the edit below the whole stored string is.
    EXPECT_TRUE(stored().value(QStringLiteral("followBlacklist")).toString().endsWith(QStringLiteral("!/private/")));
    EXPECT_EQ(form().text(QStringLiteral("blacklistRulesTextField")), QString());
    const int row = 3;
    EXPECT_EQ(manager->blacklistRulesValue(row, QStringLiteral("rulename")), QStringLiteral("Do not follow"));
    EXPECT_EQ(manager->blacklistRulesValue(row, QStringLiteral("scope")), QStringLiteral("urls that don't contain:"));
    EXPECT_EQ(manager->blacklistRulesValue(row, QStringLiteral("searchstring")), QStringLiteral("/private/"));

    form().setOn(QStringLiteral("blacklistCheckContentCheckBox"), true);
    EXPECT_EQ(
        manager->blacklistRulesValue(0, QStringLiteral("scope")), QStringLiteral("urls and content that contain:"));

    // The new text is given without "!", as the table shows it, and the negation has to be put
    // back when it is stored.
    manager->editBlacklistRule(row, QStringLiteral("/secret/"));
    EXPECT_EQ(manager->getFollowBlacklistArray(), QStringList({ QStringLiteral("!/secret/") }));
    EXPECT_EQ(stored().value(QStringLiteral("followBlacklist")), QStringLiteral("!/secret/"));

    // An empty text adds nothing but still stores; tag 3 is the only-follow list.
    addRule(QString(), 0, 3);
    EXPECT_TRUE(manager->getFollowWhitelistArray().isEmpty());
    // A lone "!" is a rule with nothing after the negation. It does get a row of its own, the last
    // one, and shows an empty search string; had it been dropped, the last row would show
    // "/secret/".
    addRule(QStringLiteral("!"), 0, 3);
    EXPECT_EQ(
        manager->blacklistRulesValue(manager->blacklistRulesRowCount() - 1, QStringLiteral("searchstring")), QString());
}

// The last matching sitemap rule applies; "match" rules compare the whole URL with its case; a
// rule whose text is empty matches nothing, even added last.
TEST_F(RulesTest, RuleThatAppliesLastMatchWins)
{
    // The four "contains" texts differ, so none replaces another and they stay in the order added.
    // For blog/2020/post both the first and the second rule match, and the second gives 0.9.
    manager->addThisSitemapRule(sitemapRule("blog", false, "0.3"));
    manager->addThisSitemapRule(sitemapRule("BLOG/2020", false, "0.9"));
    manager->addThisSitemapRule(sitemapRule("https://x.example/Exact", true, "1.0"));
    manager->addThisSitemapRule(sitemapRule("", false, "0.1"));
    struct Case {
        const char* url;
        const char* priority;
    };
    const Case cases[] = {
        { "https://x.example/blog/2020/post", "0.9" },
        { "https://x.example/Blog/other", "0.3" },
        { "https://x.example/Exact", "1.0" },
        { "https://x.example/exact", nullptr },
        { "https://x.example/", nullptr },
    };
    for (const Case& testCase : cases) {
        const std::optional<QVariantMap> rule = manager->ruleThatApplies(QString::fromLatin1(testCase.url));
        // A null priority stands for a URL that no rule may match, including the one the empty
        // rule would catch if an empty text counted as contained.
        if (!testCase.priority) {
            EXPECT_FALSE(rule.has_value()) << testCase.url;
            continue;
        }
        ASSERT_TRUE(rule.has_value()) << testCase.url;
        EXPECT_EQ(rule->value(QStringLiteral("priority")), QString::fromLatin1(testCase.priority)) << testCase.url;
    }
}

// Sitemap rules: a rule of an existing "contains" replaces it in place; new rules, edits, the
// match toggle and deletions are stored at once.
TEST_F(RulesTest, SitemapRulesEditing)
{
    manager->addSitemapRule();
    EXPECT_EQ(manager->getSitemapRules(),
        QVariantList({ QVariantMap { { "contains", QStringLiteral("edit_me") }, { "priority", QStringLiteral("0.5") },
            { "update", QStringLiteral("weekly") }, { "match", false } } }));
    manager->addThisSitemapRule(sitemapRule("news", false, "0.2"));
    // Same "contains" as the default rule, so the size stays 2 and the new priority appears at
    // index 0, not at the end.
    manager->addThisSitemapRule(sitemapRule("edit_me", false, "0.7"));
    ASSERT_EQ(manager->getSitemapRules().size(), 2);
    EXPECT_EQ(manager->sitemapRulesValue(0, QStringLiteral("priority")), QStringLiteral("0.7"));

    // The value passed for "match" is ignored: the call flips what is stored, so passing false on
    // a rule that holds false gives true.
    manager->setSitemapRulesValue(1, QStringLiteral("match"), false);
    EXPECT_EQ(manager->sitemapRulesValue(1, QStringLiteral("match")), true);
    manager->setSitemapRulesValue(1, QStringLiteral("update"), QStringLiteral("daily"));
    // Removing index 0 moves the "news" rule from index 1 to 0, where the checks below find its
    // edits.
    manager->deleteSitemapRule(0);
    const QVariantList storedRules = stored().value(QStringLiteral("sitemapRules")).toList();
    ASSERT_EQ(storedRules.size(), 1);
    EXPECT_EQ(storedRules.at(0).toMap().value(QStringLiteral("update")), QStringLiteral("daily"));
    EXPECT_EQ(storedRules.at(0).toMap().value(QStringLiteral("match")), true);
}
