#pragma once

/// Uploads the saved XML sitemap files to the current site's server with the FTP details the
/// upload sheet stored, and reports success or the transfer's failure itself.
class KstvSitemapUploader {
public:
    virtual ~KstvSitemapUploader() = default;

    virtual void transferFiles() = 0;
};
