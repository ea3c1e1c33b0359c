#pragma once
// A server of the test's own with waiter 1001 logged in on a raw client
// named after the test (`prefix` and the test's name): it opens tables and
// orders on them as a tablet of someone else's making would.

#include "DbPeek.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "WireClient.h"

#include <gtest/gtest.h>
#include <memory>

class WaiterSuite : public ServerSuite<> {
protected:
    explicit WaiterSuite(const char* prefix) : m_prefix(QString::fromLatin1(prefix)) {}

    void SetUp() override {
        c = std::make_unique<WireClient>(
            server->port(),
            m_prefix + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_EQ(c->login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
    }
    // The bill of the table opened for two.
    QString open(const char* desk) {
        const QByteArray reply =
            c->exchange(openDeskRequest(c->uid(), QString::fromLatin1(desk), 2, QStringLiteral("1001")));
        EXPECT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
        return Xml::childText(replyData(XMLDocument(reply)), "consumeid");
    }
    static QString said(const QByteArray& reply) {
        return WireClient::isError(reply) ? WireClient::describe(reply) : QString();
    }
    // The reply's text: "" when the order was taken.
    QString order(const char* desk, const QString& bill, const QList<OrderLine>& lines) {
        return said(c->exchange(addDishRequest(c->uid(), QString::fromLatin1(desk), bill, QStringLiteral("1001"), lines)));
    }
    // The first line of `dish` on the bill.
    QString lineId(const QString& bill, const char* dish) const {
        return dbValue(server->dbPath(), QStringLiteral("SELECT id FROM line WHERE bill_id = %1 AND dish_id = '%2' "
                                                        "ORDER BY id LIMIT 1")
                                             .arg(bill, QString::fromLatin1(dish)));
    }

    std::unique_ptr<WireClient> c;

private:
    QString m_prefix;
};
