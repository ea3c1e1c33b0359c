#pragma once
// The order list over the real server while another tablet, which speaks the
// protocol itself under its own name and waiter 1002, works the same tables:
// what the tests of table jobs read of the server, the order files and the
// alerts.

#include "OrderListOnServer.h"
#include "Orders.h"
#include "SendRoad.h"
#include "WireClient.h"

#include <memory>

namespace orderlist {

class OrderListTwoTablets : public OrderListOnServer {
protected:
    explicit OrderListTwoTablets(QString otherName) : m_otherName(std::move(otherName)) {}

    void SetUp() override {
        OrderListOnServer::SetUp();
        other = std::make_unique<WireClient>(server->port(), m_otherName);
        ASSERT_GE(other->login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
        open();
    }
    void TearDown() override {
        // The other tablet's bills too.
        serverdb::exec(server->dbPath(),
                       QStringLiteral("UPDATE desk SET bill_id = NULL WHERE bill_id IN "
                                      "(SELECT id FROM bill WHERE opened_by = '%1')")
                           .arg(m_otherName)
                           .toUtf8()
                           .constData());
        other.reset();
        OrderListOnServer::TearDown();
    }

    // Free tables nobody booked, other than the current one, the last first.
    QStringList freeTables() const {
        return serverdb::rows(server->dbPath(),
                              "SELECT id FROM desk WHERE bill_id IS NULL AND id NOT IN "
                              "(SELECT desk_id FROM reservation_desk) ORDER BY sort DESC");
    }
    QString freeTable() const {
        const QStringList free = freeTables();
        return free.isEmpty() ? QString() : free.first();
    }
    QString nameOf(const QString& id) const {
        return serverdb::value(server->dbPath(), "SELECT name FROM desk WHERE id = ?", {id});
    }
    QString billAt(const QString& id) const {
        return serverdb::value(server->dbPath(), "SELECT ifnull(bill_id, '') FROM desk WHERE id = ?", {id});
    }
    QString statusOf(const QString& bill) const {
        return serverdb::value(server->dbPath(), "SELECT status FROM bill WHERE id = ?", {bill});
    }
    // "dish quantity" of every line of the bill, in order.
    QStringList linesOf(const QString& bill) const {
        return serverdb::rows(
            server->dbPath(),
            "SELECT dish_id || ' ' || printf('%g', qty) FROM line WHERE bill_id = ? ORDER BY id", {bill});
    }
    // The other tablet's requests; it answers the reply's error text, "" for done.
    QString otherSays(const WireRequest& r) {
        const QByteArray reply = other->exchange(r);
        return WireClient::isError(reply) ? WireClient::describe(reply) : QString("");
    }
    // The other tablet moves the party of bill `bill` from table `from` to
    // `to`; the server's refusal, "" when done.
    QString otherMoves(const QString& from, const QString& bill, const QString& to) {
        WireRequest change = WireRequest::typed(800012, other->uid());
        change.set("waiterid", QStringLiteral("1002"));
        change.set("deskid", from);
        change.set("consumeid", bill);
        change.set("tardeskid", to);
        return otherSays(change);
    }
    // The other tablet opens the table; the bill it opened, "" when refused.
    QString otherOpens(const QString& id, int guests = 2) {
        const Xml::Doc doc =
            XMLDocument(other->exchange(openDeskRequest(other->uid(), id, guests, QStringLiteral("1002"))));
        return Xml::childText(replyData(doc), "consumeid");
    }
    // Unsent lines of this tablet's current table, saved as a waiter leaves them.
    void orderUnsent(QList<DishPtr> lines) {
        for (DishPtr& l : lines)
            desk->m_DishList << l;
        desk->RenumberParentPos();
        NSServer::saveSelectDish();
        screen->reloadData();
    }
    static QStringList pendingOf(const NSDeskClass& d) {
        QStringList out;
        for (const DishPtr& l : d.m_DishList)
            if (SendRoad::isPending(*l)) out << l->m_strCaipID();
        return out;
    }
    static QStringList pendingOf(const DeskPtr& d) { return pendingOf(*d); }
    // The dishes of the table's order file.
    QStringList savedAt(const QString& id) const {
        QStringList out;
        for (const DeskPtr& d : OfflineOrderFile::read(testutil::readFile(NSServer::deskFilePath(id)),
                                                       OfflineOrderFile::Kind::TableOrder))
            for (const DishPtr& l : d->m_DishList)
                out << l->m_strCaipID();
        return out;
    }
    // An alert of the screen, or of the core through the root, says it.
    bool anAlertSays(const QString& part) {
        for (const QString& m : alertMessages() + host.alerts())
            if (m.contains(part)) return true;
        return false;
    }

    std::unique_ptr<WireClient> other;

private:
    QString m_otherName;
};

} // namespace orderlist
