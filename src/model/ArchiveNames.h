#pragma once

#include <QString>

/// Names of the files of the page archive, made from a page's actual URL. The archive writer and
/// every reader go through these functions so that a page is found under the name it was written.
namespace ArchiveNames {

/// Longest file name the common Linux file systems take, in bytes.
inline constexpr int maximumNameBytes = 255;

/// The archive file name of a URL: the URL from the character after its host's following
/// character on (a short URL from its eighth character on), every "/" written "%2F". A URL that
/// does not parse is read in its wire form. The name is never ".", ".." and never holds "/" or
/// NUL; a name longer than `maximumNameBytes` in UTF-8 keeps its head and ends with "-" and the
/// SHA-1 of the whole name in hex. Empty when the URL gives no name at all.
QString fileNameForUrl(const QString& url);

/// The archive folder joined with `fileNameForUrl(url)`; empty when that is empty. The folder
/// need not exist.
QString pathForUrl(const QString& url);

}
