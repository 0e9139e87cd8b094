#include "ScriptedHttpServer.h"

#include "fetch/LoginPageFetch.h"
#include "parse/KstvFormFieldParser.h"

#include <QFuture>

#include <gtest/gtest.h>

namespace {

const QByteArray kLoginPage = R"(<html><head><title>Log in</title></head><body>
<FORM method="post" ACTION="/login?next=%2Fhome&amp;x=1">
<input type="hidden" name="csrf" value="a&amp;b">
<input type=text name=user value="">
</form></body></html>)";

// The login page is fetched on a pool thread and its fields read; a page that is not HTML, a
// page that is not there and a media file give no fields.
TEST(LoginPageFetch, ReadsTheLoginPagesFields)
{
    ScriptedHttpServer server;
    server.route("/login.html", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html; charset=utf-8" } }, kLoginPage);
    });
    server.route("/notes.txt", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/plain" } }, "<input name=u>");
    });
    ASSERT_TRUE(server.start());

    QFuture<std::shared_ptr<KstvFormFieldParser>> future
        = LoginPageFetch::inBackground(server.url("/login.html"), QString());
    future.waitForFinished();
    const std::shared_ptr<KstvFormFieldParser> parser = future.result();
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->getCollection().size(), 2);
    EXPECT_EQ(parser->pageUrl(), server.url("/login.html"));
    EXPECT_EQ(parser->loginPostUrl(server.url("/login.html")), server.url("/login?next=/home&x=1"));

    EXPECT_FALSE(LoginPageFetch::fetch(server.url("/notes.txt"), QString()));
    const auto missing = LoginPageFetch::fetch(server.url("/missing.html"), QString());
    EXPECT_TRUE(!missing || missing->getCollection().isEmpty());
    EXPECT_FALSE(LoginPageFetch::fetch(server.url("/form.PDF"), QString()));
}

} // namespace
