#pragma once

#include <QString>

#include <optional>

/// A dotted version of up to three parts (major, minor, patch) as the update check compares them.
///
/// Each part counts by its leading digits (0 when there are none); a missing minor or patch is 0.
/// The digits are kept as text without leading zeros and compared by length first, so a listed
/// version of any length compares right instead of overflowing an integer.
class UpdateVersion {
public:
    /// Empty when the text is empty or has more than three parts.
    static std::optional<UpdateVersion> parse(const QString& text);

    /// Whether this version is greater than `other`; equal versions answer false.
    bool isGreaterThan(const UpdateVersion& other) const;

private:
    QString m_parts[3];
};
