/*
 * Holds a fixed table of user-agent texts and looks them up by title. select goes through
 * textForTitle, which walks presets, and writes the found text to the defaults passed in. The
 * table itself does not change, and it takes its last entry from applicationUserAgent.
 */
#include "sites/UserAgentPresets.h"

#include "platform/Defaults.h"

namespace UserAgentPresets {

// The same text the start-up defaults register for "userAgentString".
QString applicationUserAgent()
{
    return QStringLiteral("Mozilla/5.0 (compatible; Tarvelin/8; +https://tarvelin.example/");
}

const QList<QPair<QString, QString>>& presets()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for callers.
    static const QList<QPair<QString, QString>> table {
        { QStringLiteral("IE 11 / Windows"),
            QStringLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko") },
        { QStringLiteral("Chrome 65.0"),
            QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_13_2) AppleWebKit/537.36 (KHTML, like Gecko) "
                           "Chrome/65.0.3325.181 Safari/537.36") },
        { QStringLiteral("Safari 11"),
            QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_13_2) AppleWebKit/604.4.5 (KHTML, like Gecko) "
                           "Version/11.0.2 Safari/604.4.5") },
        { QStringLiteral("Firefox 58"),
            QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10.13; rv:58.0) Gecko/20100101 Firefox/58.0") },
        { QStringLiteral("Opera 52"),
            QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_13_2) AppleWebKit/537.36 (KHTML, like Gecko) "
                           "Chrome/65.0.3325.181 Safari/537.36 OPR/52.0.2871.40") },
        { QStringLiteral("Googlebot"),
            QStringLiteral("Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)") },
        { QStringLiteral("Tarvelin"), applicationUserAgent() },
    };
    return table;
}

QString textForTitle(const QString& title)
{
    // Titles must match exactly, including case: "Firefox 58" is found, "firefox 58" is not.
    for (const auto& [presetTitle, text] : presets()) {
        if (presetTitle == title)
            return text;
    }
    return {};
}

QString select(const QString& title, Defaults& defaults)
{
    const QString text = textForTitle(title);
    // An empty text marks an unknown title, so the guard keeps a stored agent from being
    // overwritten with nothing.
    if (!text.isEmpty())
        defaults.set(QStringLiteral("userAgentString"), text);
    return text;
}

} // namespace UserAgentPresets
