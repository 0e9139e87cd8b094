#pragma once

#include <QString>

/// Texts shown to the user are looked up by their English text in a table: the main table,
/// "Kestrovan" or "HorizontalControl". A missing translation answers the English text itself.
/// Tables are Qt translation contexts, so a loaded QTranslator provides the other languages.
class Localiser {
public:
    static inline const QString mainTable = QStringLiteral("Localizable");
    static inline const QString kestrovanTable = QStringLiteral("Kestrovan");
    static inline const QString horizontalControlTable = QStringLiteral("HorizontalControl");

    /// The translation of `english` in `table` (empty: the main table).
    static QString text(const QString& english, const QString& table = {});
};

/// Shorthand for `Localiser::text`.
inline QString localised(const QString& english, const QString& table = {}) { return Localiser::text(english, table); }
