/*
 * Connects a profile's download signal to a handler that logs the address without its user name
 * and password, then cancels the request.
 */
#include "platform/web/DownloadRefusal.h"

#include "platform/Log.h"

#include <QObject>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

void DownloadRefusal::install(QWebEngineProfile* profile)
{
    if (!profile)
        return;
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, [](QWebEngineDownloadRequest* request) {
        Log::line(1, QStringLiteral("download refused: %1").arg(request->url().toString(QUrl::RemoveUserInfo)));
        request->cancel();
    });
}
