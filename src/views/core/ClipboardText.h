#pragma once

#include <QString>
#include <QStringList>

/// The text Copy puts on the clipboard: one item bare, several each followed by a line feed.
namespace ClipboardText {

QString join(const QStringList& items);

}
