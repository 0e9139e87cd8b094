// robots.txt on arbitrary bytes, as any site serves it: the body goes through the reader's
// decoding into rules and a rule set, which then judge a handful of URLs, hostile ones included.
// Besides ending without a crash, the judgement keeps its promises (only the file's own origin is
// ever blocked, the set answers as its one file does, a text answers as its parsed URL), and the
// matching of "*" and "$" agrees with a plain reference matcher on a rule made from the input.

#include "FuzzSetup.h"
#include "crawl/RobotsRuleSet.h"
#include "crawl/RobotsRules.h"
#include "crawl/RobotsTxtReader.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const Url& origin()
{
    static const Url url = *Url::parse(QStringLiteral("http://example.com/"));
    return url;
}

// RFC 9309 section 2.2.3 read plainly: "*" any run, a final "$" the end of the path, otherwise a
// match of the path's beginning. A table of which pattern prefixes match which path prefixes.
bool referenceMatches(QStringView pattern, QStringView path)
{
    const bool anchored = pattern.endsWith(u'$');
    if (anchored)
        pattern.chop(1);
    const qsizetype columns = path.size() + 1;
    std::vector<char> previous(std::size_t(columns), 0);
    std::vector<char> current(std::size_t(columns), 0);
    previous[0] = 1;
    for (qsizetype p = 0; p < pattern.size(); ++p) {
        const bool star = pattern[p] == u'*';
        current.assign(std::size_t(columns), 0);
        for (qsizetype t = 0; t < columns; ++t) {
            if (star)
                current[t] = previous[t] || (t > 0 && current[t - 1]);
            else
                current[t] = t > 0 && previous[t - 1] && pattern[p] == path[t - 1];
        }
        previous.swap(current);
    }
    if (anchored)
        return previous[std::size_t(path.size())];
    for (const char matched : previous) {
        if (matched)
            return true;
    }
    return false;
}

// The characters that reach the matcher as they are: no escape, dot segment, comment, white space
// or character a URL would escape.
QString plainPathCharacters(QStringView line, qsizetype limit)
{
    QString kept;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'/' || u == u'*'
            || u == u'$' || u == u'-' || u == u'_' || u == u'=' || u == u'&')
            kept.append(c);
        if (kept.size() == limit)
            break;
    }
    return kept;
}

// The first line as a disallow value and the second as a path, in a file of their own.
void checkMatching(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    if (lines.size() < 2)
        return;
    // The reference is quadratic; the matcher's own worst cases are found well within this.
    const QString pattern = plainPathCharacters(lines[0], 2000);
    QString path = plainPathCharacters(lines[1], 2000);
    path.remove(u'*');
    path.remove(u'$');
    path.prepend(u'/');
    if (pattern.isEmpty())
        return;
    const RobotsRules rules
        = RobotsRules::parse(QLatin1String("User-agent: *\nDisallow: ") + pattern + u'\n', origin());
    check(rules.disallows(QLatin1String("http://example.com") + path) == referenceMatches(pattern, path));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quietFuzzEnvironment();
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const RobotsTxtReader::Fetch serve = [&body](const FetchRequest& request) {
        check(request.url == QLatin1String("http://example.com/robots.txt"));
        FetchResponse response;
        response.statusCode = 200;
        response.body = body;
        return Result<FetchResponse>(response);
    };
    const std::optional<QString> text = RobotsTxtReader::fetchText(serve, FetchRequest(), origin());
    check(text.has_value());
    const RobotsRules rules = RobotsRules::parse(*text, origin());
    const RobotsRuleSet set(rules);
    check(set.originCount() == 1 && set.knowsOriginOf(origin()));
    for (const QString& value : rules.disallowValues())
        check(!value.isEmpty());

    QStringList urls {
        QStringLiteral("http://example.com/"),
        QStringLiteral("http://example.com"),
        QStringLiteral("http://example.com/a/b?c=d&e"),
        QStringLiteral("http://EXAMPLE.com:80/private/"),
        QStringLiteral("http://example.com/%2e%2E/x/./y/../%7Euser/%C3%A4?%"),
        QStringLiteral("http://example.com/../../..?q=*$"),
        QStringLiteral("https://example.com/private/"),
        QStringLiteral("http://example.com:8080/private/"),
        QStringLiteral("http://other.example.com/private/"),
        QLatin1String("http://example.com/") + QString(3000, u'a') + QLatin1String("*$"),
    };
    // The file's own values as paths: the URLs it was written for.
    for (const QString& value : rules.disallowValues().mid(0, 8))
        urls.append(QLatin1String("http://example.com") + (value.startsWith(u'/') ? value : u'/' + value));
    for (const QString& text : std::as_const(urls)) {
        const std::optional<Url> url = Url::parse(text);
        const bool blocked = rules.disallows(text);
        check(blocked == (url && rules.disallows(*url)));
        check(blocked == set.disallows(text));
        if (url && !rules.isForOriginOf(*url))
            check(!blocked);
        if (rules.isEmpty())
            check(!blocked);
    }
    checkMatching(*text);
    return 0;
}
