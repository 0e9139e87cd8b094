#pragma once

#include "ScriptedHttpServer.h"

#include <atomic>

/// Serves `page` at `path` once the test sets `released`, so the test decides when a fetch ends
/// instead of guessing how long it takes.
inline void routeHeldPage(
    ScriptedHttpServer& server, const QByteArray& path, std::atomic<bool>& released, QByteArray page)
{
    server.route(path, [&released, page](ScriptedHttpServer::Exchange& exchange) {
        while (!released.load()) {
            if (!exchange.pause(std::chrono::milliseconds(5)))
                return;
        }
        exchange.respond(200, { { "Content-Type", "text/html; charset=utf-8" } }, page);
    });
}
