#pragma once

#include <QString>

#include <cstdint>

class KstvUrl;
struct ModelSettings;

/// Class-level helpers shared by the views and the crawl: the status colour class of a record
/// and the size text of the inspectors.
class CommonFunctions {
public:
    CommonFunctions() = delete;

    /// The colour class of a record's status as shown under `display`: 0 plain, 2 warning, 3
    /// client error, 4 server error or a status that is not a number. 1 is never answered.
    static std::int32_t getColourForKstvUrl(const KstvUrl& record, const ModelSettings& display);

    /// `kilobytes` as "%ib", "%ikb", "%iMb" or "%ldGb".
    static QString formatBytes(double kilobytes);

    /// The value of a status's first character as a digit; 0 when it is not one.
    static int statusFirstValue(const QString& status);
    /// The decimal value of a status's first three characters, read as a decimal parser reads
    /// them (leading digits only; 0 when none).
    static int statusThreeCharacterValue(const QString& status);
};
