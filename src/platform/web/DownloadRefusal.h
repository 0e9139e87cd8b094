#pragma once

class QWebEngineProfile;

/// The window's web views show pages; they never save what a page offers for download. Every
/// download a profile is asked for is cancelled before anything is written.
class DownloadRefusal {
public:
    static void install(QWebEngineProfile* profile);
};
