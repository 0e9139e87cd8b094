// The rules role of the site manager: the four rule lists with their table, the sitemap rules and
// the archive options.

#include "sites/KstvConfigManager.h"

#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteManagerUi.h"
#include "sites/KstvSitesCollection.h"

namespace {

// The order must follow m_ruleLists, because blacklistRulesValue uses the list number from
// ruleAtRow as the index here.
const QStringList ruleListNames { QStringLiteral("Ignore"), QStringLiteral("Do not check"),
    QStringLiteral("Do not follow"), QStringLiteral("Only follow") };

// The values are text, as setSitemapRulesValue stores them, except for match, which is a bool.
// With match false, the rule looks for its text anywhere in the URL.
QVariantMap newSitemapRule()
{
    return { { QStringLiteral("contains"), QStringLiteral("edit_me") },
        { QStringLiteral("priority"), QStringLiteral("0.5") }, { QStringLiteral("update"), QStringLiteral("weekly") },
        { QStringLiteral("match"), false } };
}

}

// Turns a row of the combined table into a list number and a position in that list. With lists of
// 2, 0 and 3 rules, row 3 gives list 2, position 1. Rows outside the table give no value, which
// the callers use as their range check.
std::optional<std::pair<int, int>> KstvConfigManager::ruleAtRow(int row) const
{
    if (row < 0)
        return std::nullopt;
    int first = 0;
    for (int list = 0; list < int(m_ruleLists.size()); ++list) {
        const int count = int(m_ruleLists[size_t(list)].size());
        // An empty list leaves first unchanged, so it can never claim a row.
        if (row < first + count)
            return std::pair { list, row - first };
        first += count;
    }
    return std::nullopt;
}

void KstvConfigManager::addBlacklistRule()
{
    KstvSettingsForm& form = *m_form;
    const QString text = form.text(QStringLiteral("blacklistRulesTextField"));
    if (!text.isEmpty()) {
        // Negation has no field of its own: a leading "!" in the stored text means "does not
        // contain". The other rule methods depend on this mark.
        const QString rule
            = form.selectedTag(QStringLiteral("blacklistRulesContainsButton")) == 1 ? QLatin1Char('!') + text : text;
        const int list = form.selectedTag(QStringLiteral("blacklistRulesRuleButton"));
        // A tag that names no list adds nothing, though the text field is still cleared below.
        if (list >= 0 && list < int(m_ruleLists.size()))
            ruleList(list).append(rule);
        m_ui->rulesChanged();
    }
    form.setText(QStringLiteral("blacklistRulesTextField"), QString());
    saveRules();
}

void KstvConfigManager::deleteBlacklistRule(int row)
{
    const std::optional<std::pair<int, int>> place = ruleAtRow(row);
    if (!place)
        return;
    ruleList(place->first).removeAt(place->second);
    m_ui->rulesChanged();
    saveRules();
}

void KstvConfigManager::editBlacklistRule(int row, const QString& searchString)
{
    const std::optional<std::pair<int, int>> place = ruleAtRow(row);
    if (!place)
        return;
    QStringList& list = ruleList(place->first);
    // The table shows the text without its "!", so the new text arrives without it and the mark is
    // put back. Editing "!blog" to "news" stores "!news".
    const bool negated = list.at(place->second).startsWith(QLatin1Char('!'));
    list[place->second] = negated ? QLatin1Char('!') + searchString : searchString;
    m_ui->rulesChanged();
    saveRules();
}

// Returns the rule as stored, with its leading "!" if it has one, unlike the searchstring column
// of blacklistRulesValue.
std::optional<QString> KstvConfigManager::blacklistRuleAtIndex(int row) const
{
    const std::optional<std::pair<int, int>> place = ruleAtRow(row);
    if (!place)
        return std::nullopt;
    return m_ruleLists[size_t(place->first)].at(place->second);
}

// Must count the same lists as ruleAtRow, so that each row below this count leads to a rule.
int KstvConfigManager::blacklistRulesRowCount() const
{
    int count = 0;
    for (const QStringList& list : m_ruleLists)
        count += int(list.size());
    return count;
}

QString KstvConfigManager::blacklistRulesValue(int row, const QString& column) const
{
    const std::optional<std::pair<int, int>> place = ruleAtRow(row);
    if (!place)
        return {};
    const QString rule = m_ruleLists[size_t(place->first)].at(place->second);
    const bool negated = rule.startsWith(QLatin1Char('!'));
    if (column == QLatin1String("rulename"))
        return localised(ruleListNames.at(place->first));
    if (column == QLatin1String("scope")) {
        // The scope text follows the check box at the moment of the call; it is not stored with
        // the rule. The first piece ends in a space, which separates it from the second.
        const QString scope = m_form->isOn(QStringLiteral("blacklistCheckContentCheckBox"))
            ? localised(QStringLiteral("urls and content "))
            : localised(QStringLiteral("urls "));
        return scope
            + (negated ? localised(QStringLiteral("that don't contain:")) : localised(QStringLiteral("that contain:")));
    }
    if (column == QLatin1String("searchstring"))
        return negated ? rule.mid(1) : rule;
    return {};
}

void KstvConfigManager::addSitemapRule()
{
    m_sitemapRules.append(newSitemapRule());
    m_ui->rulesChanged();
    saveRules();
}

// The contains text serves as the key, compared exactly and with case. A replaced rule keeps its
// position, which matters because ruleThatApplies prefers later rules.
void KstvConfigManager::addThisSitemapRule(const QVariantMap& rule)
{
    Log::line(2, QStringLiteral("adding / replacing sitemap rule"));
    const QString contains = rule.value(QStringLiteral("contains")).toString();
    bool replaced = false;
    for (QVariant& entry : m_sitemapRules) {
        if (entry.toMap().value(QStringLiteral("contains")).toString() == contains) {
            entry = rule;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_sitemapRules.append(rule);
    m_ui->rulesChanged();
    saveRules();
}

void KstvConfigManager::deleteSitemapRule(int row)
{
    if (row < 0 || row >= m_sitemapRules.size())
        return;
    m_sitemapRules.removeAt(row);
    m_ui->rulesChanged();
    saveRules();
}

// The match column returns a bool, all others text. A column the rule lacks gives an empty string.
QVariant KstvConfigManager::sitemapRulesValue(int row, const QString& column) const
{
    if (row < 0 || row >= m_sitemapRules.size())
        return {};
    const QVariantMap rule = m_sitemapRules.at(row).toMap();
    if (column == QLatin1String("match"))
        return rule.value(QStringLiteral("match")).toBool();
    return rule.value(column).toString();
}

void KstvConfigManager::setSitemapRulesValue(int row, const QString& column, const QVariant& value)
{
    if (row < 0 || row >= m_sitemapRules.size())
        return;
    QVariantMap rule = m_sitemapRules.at(row).toMap();
    // A click on the match cell toggles it, whatever value the table passes.
    if (column == QLatin1String("match"))
        rule.insert(QStringLiteral("match"), !rule.value(QStringLiteral("match")).toBool());
    else
        rule.insert(column, value.toString());
    // The map taken from the entry is a copy, so the change has to be written back to the list
    // before saving.
    m_sitemapRules[row] = rule;
    saveRules();
}

// The last matching rule wins, because the loop runs on after a match. With "blog" followed by
// "blog/news", a URL containing "blog/news" gets the second rule; in the reverse order it would
// get "blog". With match on, the whole URL must be equal, including case; otherwise case is
// ignored.
std::optional<QVariantMap> KstvConfigManager::ruleThatApplies(const QString& url) const
{
    std::optional<QVariantMap> applies;
    for (const QVariant& entry : m_sitemapRules) {
        const QVariantMap rule = entry.toMap();
        if (!rule.contains(QStringLiteral("contains")))
            continue;
        const QString contains = rule.value(QStringLiteral("contains")).toString();
        // An empty text occurs in every URL; a rule left empty must not take over every page.
        const bool matches = !contains.isEmpty()
            && (rule.value(QStringLiteral("match")).toBool() ? url == contains
                                                             : url.contains(contains, Qt::CaseInsensitive));
        if (matches)
            applies = rule;
    }
    return applies;
}

// With the button on, the stored directory is left as it is; with it off, the default is emptied.
// The collection's lock is held until the method returns.
void KstvConfigManager::archiveOptionsSheetOK()
{
    if (m_form->isOn(QStringLiteral("dontDisplayArchiveDialogButton")))
        return;
    QMutexLocker lock(&m_collection->lock());
    defaults().set(QStringLiteral("archiveDirectory"), QString());
}
