// The real server against clients that would harm the others: documents
// built to be costly, more connections than a tablet needs, half requests,
// guessed passwords, clients that never read, and a full disk. Each case
// starts a server of its own with small limits, so it runs in seconds.
#include "DbPeek.h"
#include "Orders.h"
#include "ServerProcess.h"
#include "WireClient.h"

#include <gtest/gtest.h>

// A request of 100,000 attributes, or nested deeper than any request of the
// tablets, is refused from its bytes: the parser never spends its quadratic
// time on it, and the server goes on serving.
TEST(Limits, ADocumentBeyondTheLimitsIsRefusedBeforeItIsParsed) {
    ServerProcess server;
    ASSERT_TRUE(server.start({"--no-demo"})) << qPrintable(server.log());
    WireClient c(server.port());
    const QByteArray plain = WireRequest::typed(800004).bytes();
    auto withInData = [&](const QByteArray& attributes, const QByteArray& content = QByteArray()) {
        QByteArray r = plain;
        r.replace("<data>", "<data" + attributes + ">" + content);
        return r;
    };
    QByteArray many, spread, deep;
    for (int i = 0; i < 100000; ++i)
        many += " a" + QByteArray::number(i, 36) + "=\"\"";
    for (int i = 0; i < 2001; ++i)
        spread += "<row a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" i=\"\" j=\"\"/>";
    deep = QByteArray("<x>").repeated(15) + QByteArray("</x>").repeated(15);
    struct Case {
        const char* what;
        QByteArray request;
        const char* reason;
    } const cases[] = {
        {"100,000 on one element", withInData(many), "属性过多（一个元素最多 64 个）"},
        {"20,010 on 2,001 elements", withInData(QByteArray(), spread), "属性过多（最多 20000 个）"},
        {"17 levels", withInData(QByteArray(), deep), "层次过深（最多 16 层）"},
    };
    ASSERT_LT(cases[0].request.size(), 1 << 20);
    const double cpuBefore = server.cpuSeconds();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QByteArray reply = c.exchange(k.request);
        ASSERT_TRUE(WireClient::isError(reply)) << reply.left(200).constData();
        EXPECT_TRUE(WireClient::describe(reply).contains(QString::fromUtf8(k.reason)))
            << qPrintable(WireClient::describe(reply));
    }
    // The parser spends half a minute of processor time on the first alone.
    EXPECT_LT(server.cpuSeconds() - cpuBefore, 3.0);
    // What the tablets send passes: 64 attributes on one element, 16 levels.
    QByteArray sixtyFour;
    for (int i = 0; i < 64; ++i)
        sixtyFour += " a" + QByteArray::number(i) + "=\"=\"";
    const QByteArray fine =
        withInData(sixtyFour, "<!-- <a b=\"\"> --><x><x><x><x><x><x><x><x><x><x><x><x><x><x/></x></x>"
                              "</x></x></x></x></x></x></x></x></x></x></x>");
    EXPECT_FALSE(WireClient::isError(c.exchange(fine))) << qPrintable(WireClient::describe(c.exchange(fine)));
    EXPECT_EQ(server.stop(), 0);
}
