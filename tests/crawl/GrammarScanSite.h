#pragma once

#include "ScanWindow.h"

#include "../platform/RunOnSentences.h"

/// A window scanning, with grammar checking on, a home page that links to "/long.html", a page
/// of `sentences` run-on sentences that takes the grammar check a while.
struct GrammarScanWindow : ScanWindow {
    explicit GrammarScanWindow(Defaults& defaults, int sentences)
        : ScanWindow(defaults, 10, 4)
    {
        site.form().setState(QStringLiteral("checkGrammarButton"), 1);
        engine->pageProcessing().setParseWorkers(2);
        const QByteArray home = htmlPage(QStringLiteral("Home"), links({ QStringLiteral("/long.html") }));
        // The link's text ends with a full stop of its own, so that it runs into no sentence.
        const QByteArray longPage = htmlPage(
            QStringLiteral("Long"), QStringLiteral("<a href=\"/\">Home.</a><p>%1</p>").arg(runOnSentences(sentences)));
        server.route("/", [home](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", "text/html" } }, home);
        });
        server.route("/long.html", [longPage](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", "text/html" } }, longPage);
        });
    }

    /// Both pages answered and one still waits for its parse: the long page's grammar is being
    /// checked.
    bool checkingTheLongPage()
    {
        return hub->progress().numberDone() >= 2 && engine->pageProcessing().pendingPages() > 0;
    }

    KstvUrl* longPage() const
    {
        for (std::int64_t i = 0; i < hub->getCount(); ++i) {
            if (hub->urlAt(i)->getLinkUrl().endsWith(QStringLiteral("/long.html")))
                return hub->urlAt(i);
        }
        return nullptr;
    }
};
