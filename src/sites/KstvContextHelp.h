#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QUrl>

/// The short help texts shown beside the settings and preferences controls, by topic.
namespace KstvContextHelp {

/// One help action: the name a help button sends, its topic key and its English text. An
/// action without a key shows nothing (or, for "authentication", opens an outside article).
struct Topic {
    QString action;
    QString key;
    QString text;
};

const QList<Topic>& topics();
/// The topic of a help action; null for an unknown action.
const Topic* topicForAction(const QString& action);
/// The help actions that do nothing at all.
bool isEmptyAction(const QString& action);
/// The action that opens the outside article about scanning a site behind a login.
bool opensArticle(const QString& action);

inline constexpr int popoverWidth = 438;
/// The popover's frame for a text: same origin, 438 wide, one 17-point line per 55 UTF-16 units
/// (whole lines only) plus 67 for the margins and buttons.
QRect resizeFrameForString(const QRect& frame, const QString& text);
/// The support page opened by the more-help button for a topic key: spaces become "_".
QUrl moreHelpUrl(const QString& supportPage, const QString& topicKey);

}
