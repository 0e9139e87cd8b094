#pragma once

#include <QString>

/// Who asked for a site's thumbnail: told each time the picture file is (re)written.
class ThumbnailOwner {
public:
    virtual ~ThumbnailOwner() = default;

    /// The picture of the site `identifier` now stands in `path`.
    virtual void thumbnailWritten(const QString& identifier, const QString& path) = 0;
};
