#include "crawl/RobotsRules.h"

#include "model/AsciiText.h"
#include "model/UrlStrings.h"

#include "platform/Log.h"
#include "platform/Percent.h"

#include <cstring>

namespace {

// RFC 9309 section 2.2.2: paths are compared after percent-encoding normalisation. Escapes are
// brought to upper-case hex and characters a URL cannot hold unescaped are escaped, so "/%e4"
// and "/ä" in a rule both match the wire form "/%C3%A4" a crawler requests.
QString normalisePath(QStringView text)
{
    QString encoded = Percent::encodeKeepingEscapes(text, Percent::urlAllowed());
    for (qsizetype i = 0; i + 2 < encoded.size(); ++i) {
        if (encoded[i] != u'%')
            continue;
        encoded[i + 1] = encoded[i + 1].toUpper();
        encoded[i + 2] = encoded[i + 2].toUpper();
        i += 2;
    }
    return encoded;
}

int defaultPort(const QString& scheme)
{
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return 443;
    if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return 80;
    return -1;
}

QString afterFirstColon(const QString& line) { return line.mid(line.indexOf(u':') + 1).trimmed(); }

// RFC 9309 section 2.2: a comment runs from "#" to the end of the line, wherever it starts, so it
// is cut before the line is split: "# Disallow: /" is no rule at all.
QStringView withoutComment(const QString& line)
{
    const qsizetype hash = line.indexOf(u'#');
    return hash < 0 ? QStringView(line) : QStringView(line).left(hash);
}

} // namespace

QString RobotsRules::robotsUrlFor(const Url& url)
{
    if (!url.hasAuthority() || url.host().isEmpty())
        return {};
    QString text = url.scheme() + QLatin1String("://") + url.host();
    if (const std::optional<int> port = url.port())
        text += u':' + QString::number(*port);
    return text + QLatin1String("/robots.txt");
}

RobotsRules RobotsRules::parse(const QString& text, const Url& origin)
{
    RobotsRules rules;
    rules.m_scheme = origin.scheme().toLower();
    rules.m_host = origin.host().toLower();
    rules.m_defaultPort = defaultPort(rules.m_scheme);
    rules.m_port = origin.port().value_or(rules.m_defaultPort);

    QStringList lines = text.split(u'\n');
    if (lines.size() < 2)
        lines = text.split(u'\r');

    bool groupApplies = false;
    bool sawAllRobots = false;
    bool sawSearchRobot = false;
    for (const QString& rawLine : std::as_const(lines)) {
        const QString line = withoutComment(rawLine).trimmed().toString();
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QStringView field = QStringView(line).left(colon);
        const QString value = afterFirstColon(line);
        if (field.contains(QLatin1String("User-agent"), Qt::CaseInsensitive)) {
            const bool searchRobot = value.contains(QLatin1String("Google"), Qt::CaseInsensitive)
                && !value.contains(QLatin1String("Googlebot-Image"), Qt::CaseInsensitive);
            if (searchRobot) {
                Log::line(2, QStringLiteral("we are Google"));
                groupApplies = !sawAllRobots;
                sawSearchRobot = sawSearchRobot || groupApplies;
            } else if (value.contains(u'*')) {
                Log::line(2, QStringLiteral("we are star"));
                groupApplies = !sawSearchRobot;
                sawAllRobots = sawAllRobots || groupApplies;
            } else {
                groupApplies = false;
            }
            continue;
        }
        if (!groupApplies)
            continue;
        const bool isDisallow = field.contains(QLatin1String("Disallow"), Qt::CaseInsensitive);
        const bool isAllow = !isDisallow && field.trimmed().compare(QLatin1String("Allow"), Qt::CaseInsensitive) == 0;
        // RFC 9309 section 2.2.2: an empty value matches nothing, so it neither blocks nor opens.
        if ((!isDisallow && !isAllow) || value.isEmpty())
            continue;
        rules.m_rules.append(Rule { normalisePath(value), isAllow });
        if (isDisallow)
            rules.m_disallowValues.append(value);
    }
    return rules;
}

namespace {

// Links are nearly always written in the lower case the origin is kept in: an exact comparison
// of the units settles most of them before the letter-by-letter one.
bool sameTextIgnoringCase(QStringView text, const QString& lowered)
{
    if (text.size() != lowered.size())
        return false;
    if (text.isEmpty())
        return true;
    if (std::memcmp(text.utf16(), lowered.utf16(), size_t(text.size()) * sizeof(char16_t)) == 0)
        return true;
    return AsciiText::equalsIgnoringCase(text, lowered);
}

} // namespace

bool RobotsRules::sameOrigin(const Url& url) const
{
    if (!sameTextIgnoringCase(url.schemeView(), m_scheme))
        return false;
    if (!sameTextIgnoringCase(url.hostView(), m_host))
        return false;
    return url.port().value_or(m_defaultPort) == m_port;
}

// RFC 9309 section 2.2.3: "*" stands for any sequence of characters and a "$" at the end of the
// pattern for the end of the path; otherwise the pattern matches a prefix of the path.
bool RobotsRules::patternMatches(QStringView pattern, QStringView path)
{
    const bool anchored = pattern.endsWith(u'$');
    if (anchored)
        pattern.chop(1);
    // With "*" as the only wildcard, taking each literal run at its leftmost place after the
    // previous one never loses a match, so one pass over the path decides: a hostile file's long
    // runs of "*a*a*a" cost no more than their length, where backtracking costs pattern times path.
    qsizetype star = pattern.indexOf(u'*');
    if (star < 0)
        return anchored ? path == pattern : path.startsWith(pattern);
    if (!path.startsWith(pattern.first(star)))
        return false;
    qsizetype at = star;
    qsizetype from = star + 1;
    for (star = pattern.indexOf(u'*', from); star >= 0; star = pattern.indexOf(u'*', from)) {
        const QStringView run = pattern.sliced(from, star - from);
        from = star + 1;
        if (run.isEmpty())
            continue;
        const qsizetype found = path.indexOf(run, at);
        if (found < 0)
            return false;
        at = found + run.size();
    }
    const QStringView last = pattern.sliced(from);
    if (anchored)
        return path.size() - at >= last.size() && path.endsWith(last);
    return last.isEmpty() || path.indexOf(last, at) >= 0;
}

bool RobotsRules::disallows(const Url& written) const
{
    if (m_rules.isEmpty() || !sameOrigin(written))
        return false;
    // RFC 3986 section 5.2.4 (https://www.rfc-editor.org/rfc/rfc3986#section-5.2.4): a URL is
    // requested as written, but a server that removes its dot segments answers "/../it/" or
    // "/en/../it/" with "/it/", so the rules judge the path with them removed.
    const Url url = UrlStrings::withoutDotSegments(written, Url::ExcessParentSegments::Drop);
    // The path with its query is one run of the URL's text.
    const QStringView pathView = url.pathView();
    QStringView run = pathView;
    QString owned;
    if (pathView.isEmpty()) {
        owned = url.hasQuery() ? QStringLiteral("/?") + url.query() : QStringLiteral("/");
        run = owned;
    } else if (url.hasQuery()) {
        const QStringView query = url.queryView();
        run = QStringView(pathView.data(), query.data() + query.size());
    }
    if (run.contains(u'%')) {
        owned = normalisePath(run);
        run = owned;
    }
    const QStringView path = run;

    qsizetype bestLength = -1;
    bool bestAllows = true;
    for (const Rule& rule : m_rules) {
        if (!patternMatches(rule.pattern, path))
            continue;
        const qsizetype length = rule.pattern.size();
        if (length > bestLength || (length == bestLength && rule.allow)) {
            bestLength = length;
            bestAllows = rule.allow;
        }
    }
    return !bestAllows;
}

bool RobotsRules::disallows(const QString& url) const
{
    if (m_rules.isEmpty())
        return false;
    const std::optional<Url> parsed = Url::parse(url);
    return parsed && disallows(*parsed);
}
