#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

class Defaults;

/// The fallback values of every application-wide setting, registered at launch.
///
/// Colours are stored as a list of four reals: red, green, blue and alpha, each 0.0-1.0
/// (device colour space).
namespace StartupDefaults {

/// The product's web page, also the maker's address in the user agent and the sitemap comment.
QString productPageAddress();
/// "Mozilla/5.0 (compatible; Tarvelin/8; +" and the product page address, without a closing
/// parenthesis; also the application's own user-agent preset.
QString userAgentString();
/// The skeleton of an XML sitemap; entries go before its "</urlset>".
QString xmlSitemapTemplate();
QString customReportHtmlHeader();
QString customReportHtmlStyles();

/// A colour in the stored form described above.
QVariantList colour(double red, double green, double blue, double alpha);

/// The whole table (80 keys) with the types its readers expect.
QVariantMap table();

/// The launch steps: logs "application did finish launching" when the stored verbosity is 2 or
/// more, registers `table()`, then stores 1 for "verbosity" when it now reads 2 or more, so
/// every launch starts at logging level 1 at most.
void registerAtLaunch(Defaults& defaults);

}
