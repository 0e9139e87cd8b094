#pragma once

#include <QStringList>

class Defaults;

/// The SEO thresholds of the user defaults, read as whole numbers. A key with no value at all
/// takes the value registered at start-up, never 0 (which would make every titled page "long").
struct SeoThresholds {
    int metaTitleMax = 60;
    int metaDescriptionMin = 30;
    int metaDescriptionMax = 200;
    int tooManyLinks = 100;
    int maxThinContent = 250;

    static SeoThresholds read(const Defaults& defaults);
    /// The user-default keys read.
    static const QStringList& keys();

    bool operator==(const SeoThresholds&) const = default;
};
