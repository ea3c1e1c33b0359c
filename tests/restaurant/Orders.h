/*
 * Builds the WireRequest messages that order dishes, return them, update a menu and open a table.
 * Each builder takes an envelope from WireRequest::typed, whose children already exist, and fills
 * them by name, so a name set here must also be in that type's list in WireClient.cpp. Orders and
 * returns then append one element per line under detail. Values go out unchecked.
 * WireClient::exchange sends the result and adds the session token if the waiter named here has
 * logged in on that client.
 */
#pragma once
// Order requests as the tablets build them (line attributes and children in
// the tablets' order), and small readers of table-contents replies.

#include "WireClient.h"

#include <QList>
#include <QString>

// The defaults give a plain single portion: qty 1, price -1, chucfs 0 and no Set, AddOn or Exp.
// The setters change the line in place and return a reference, so a chain begun on a temporary
// must be copied within the same expression.
struct OrderLine {
    OrderLine(const QString& uid, const QString& dish, const QString& qty = QStringLiteral("1"))
        : uid(uid), dish(dish), qty(qty) {}
    // The head of a set or of a dish with add-ons, and its members.
    OrderLine& head(const QString& p, bool withAddOns = false) {
        set = true;
        addOn = withAddOns;
        exp = QStringLiteral("1");
        price = p;
        return *this;
    }
    // The default headId equals the 1 that head writes, so a head and its members share one Exp
    // value. A second group in the same order needs another headId here and the head's exp field
    // set to match.
    OrderLine& member(const QString& p, bool isAddOn = false, const QString& headId = QStringLiteral("1")) {
        exp = headId;
        addOn = isAddOn;
        price = p;
        return *this;
    }
    OrderLine& taste(const QString& ids, const QString& text = QString()) {
        tasteIds = ids;
        tastes = text;
        return *this;
    }

    QString uid, dish, qty;
    bool set = false, addOn = false;
    QString exp; // null: no Exp attribute
    QString price = QStringLiteral("-1");
    QString tasteIds, tastes, remark, unit, qty2, addAmount;
    int serve = 0;
    bool varQty = false;
};

inline WireRequest addDishRequest(const QString& uid, const QString& desk, const QString& bill,
                                  const QString& waiter, const QList<OrderLine>& lines, int guests = 4,
                                  bool longMode = false) {
    WireRequest r = WireRequest::typed(800007, uid, longMode);
    r.set("deskid", desk);
    r.set("consumeid", bill);
    r.set("waiterid", waiter);
    r.set("rens", QString::number(guests));
    xmlNode* detail = r.el("detail");
    for (const OrderLine& l : lines) {
        xmlNode* row = Xml::addChild(detail, "row");
        if (l.set) Xml::setAttr(row, "Set", QStringLiteral("1"));
        if (l.addOn) Xml::setAttr(row, "AddOn", QStringLiteral("1"));
        // Tests for null, not for empty: an empty but non-null exp still writes the attribute,
        // while qty2 and addAmount are left out when empty.
        if (!l.exp.isNull()) Xml::setAttr(row, "Exp", l.exp);
        Xml::setAttr(row, "uid", l.uid);
        Xml::setAttr(row, "gds", l.dish);
        Xml::setAttr(row, "qty", l.qty);
        if (l.varQty) Xml::setAttr(row, "VarQty", QStringLiteral("1"));
        Xml::setAttr(row, "tasteid", l.tasteIds);
        Xml::setAttr(row, "taste", l.tastes);
        Xml::setAttr(row, "dishremark", l.remark);
        Xml::setAttr(row, "chucfs", QString::number(l.serve));
        Xml::setAttr(row, "price", l.price);
        if (!l.qty2.isEmpty()) Xml::setAttr(row, "qty2", l.qty2);
        Xml::setAttr(row, "danw", l.unit);
        if (!l.addAmount.isEmpty()) Xml::setAttr(row, "addamt", l.addAmount);
    }
    return r;
}

struct ReturnLine {
    QString lineId, uid, dish, qty, reason;
};

// Writes each line as child elements, unlike the attributes of an order's row. The reason travels
// in dishremark.
inline WireRequest delDishRequest(const QString& uid, const QString& desk, const QString& bill, const QString& waiter,
                                  const QList<ReturnLine>& lines) {
    WireRequest r = WireRequest::typed(800009, uid);
    r.set("deskid", desk);
    r.set("consumeid", bill);
    r.set("waiterid", waiter);
    r.set("rens", QStringLiteral("4"));
    xmlNode* detail = r.el("detail");
    for (const ReturnLine& l : lines) {
        xmlNode* x = Xml::addChild(detail, "xiaofmx");
        Xml::addChild(x, "xiaofmxid", l.lineId);
        Xml::addChild(x, "uid", l.uid);
        Xml::addChild(x, "dishid", l.dish);
        Xml::addChild(x, "qty", l.qty);
        Xml::addChild(x, "tasteid");
        Xml::addChild(x, "dishremark", l.reason);
        Xml::addChild(x, "chucfs", QStringLiteral("0"));
        Xml::addChild(x, "price", QStringLiteral("-1"));
    }
    return r;
}

inline WireRequest updateMenuRequest(const QString& uid, const QString& desk, const QString& bill,
                                     const QString& waiter, bool longMode = false) {
    WireRequest r = WireRequest::typed(800010, uid, longMode);
    r.set("deskid", desk);
    r.set("consumeid", bill);
    r.set("waiterid", waiter);
    r.set("rens", QStringLiteral("4"));
    return r;
}

// The values go inside the desk element, where WireClient::withSession looks for the waiter when
// data has no waiterid of its own.
inline WireRequest openDeskRequest(const QString& uid, const QString& desk, int guests, const QString& waiter) {
    WireRequest r = WireRequest::typed(800006, uid);
    xmlNode* d = r.el("desk");
    r.set("deskid", desk, d);
    r.set("rens", QString::number(guests), d);
    r.set("waiterid", waiter, d);
    return r;
}

// The <data> element of a reply.
inline xmlNode* replyData(const Xml::Doc& doc) { return Xml::child(Xml::root(doc), "data"); }
