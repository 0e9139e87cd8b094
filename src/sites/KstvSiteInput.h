#pragma once

#include <QString>

/// Checks of what a person types for a site, made where it is typed (the new-site sheet, the
/// row's edit fields), so that nothing a scan cannot use gets into the sites list. Each check
/// answers "" when the text is fine, else a message saying what is wrong.
namespace KstvSiteInput {

/// A starting URL: an http or https URL with a host, a bare host name (the scan puts "http://"
/// in front), or a local file (a file: URL or an absolute path).
QString startingUrlProblem(const QString& text);
/// A site name: anything but empty.
QString siteNameProblem(const QString& text);

}
