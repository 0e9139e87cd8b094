#pragma once

#include "ScriptedHttpServer.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

/// A small site on `server`: a home page titled `homeTitle` linking to `count` pages "/p<i>.html";
/// page i answers after `pause` (so a scan lasts long enough to watch) with `pageHead(i)` as its
/// head and a link home.
inline void serveLinkedPages(ScriptedHttpServer& server, const QString& homeTitle, int count,
    std::chrono::milliseconds pause, const std::function<QString(int)>& pageHead)
{
    QByteArray home = QStringLiteral("<html><head><title>%1</title></head><body>").arg(homeTitle).toUtf8();
    for (int i = 0; i < count; ++i)
        home += QStringLiteral("<a href=\"/p%1.html\">Page %1</a>\n").arg(i).toUtf8();
    home += "</body></html>";
    server.route("/", [home](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html" } }, home);
    });
    for (int i = 0; i < count; ++i) {
        const QByteArray page = QStringLiteral("<html><head>%1</head><body><a href=\"/\">Home</a></body></html>")
                                    .arg(pageHead(i))
                                    .toUtf8();
        server.route(
            QStringLiteral("/p%1.html").arg(i).toUtf8(), [page, pause](ScriptedHttpServer::Exchange& exchange) {
                if (!exchange.pause(pause))
                    return;
                exchange.respond(200, { { "Content-Type", "text/html" } }, page);
            });
    }
}
