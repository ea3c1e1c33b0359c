#pragma once
// Helpers of the server-command tests: what a request carried, replies of a
// scripted server, and a local menu with some dishes of the demo restaurant.

#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSEncDec.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "OrderTestData.h"
#include "XMLDocument.h"

#include <QStringList>

namespace cmdtest {

using testdata::line;
using testdata::logIn;
using testdata::table;

// A reply of the scripted server.
inline QByteArray reply(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin><data>" + body + "</data></quorvin>\n";
}
inline QByteArray okReply() { return reply("<result>ok</result>"); }
inline QByteArray errorReply(const char* message) {
    return reply("<error>1</error><describe>" + QByteArray(message) + "</describe>");
}

// One request as the server reads it: its command name (deciphered under
// the terminal identifier) and the children of `data` as "name=text", in order,
// but the request's number (a new one each time), which stands apart.
struct Request {
    QString command;
    QStringList params;
    QString number;
    Xml::Doc doc;
    xmlNode* data() const { return Xml::child(Xml::root(doc), "data"); }
    QString param(const char* name) const { return Xml::childText(data(), name); }
};

inline Request readRequest(const QByteArray& bytes) {
    Request r;
    r.doc = XMLDocument(bytes);
    xmlNode* root = Xml::root(r.doc);
    r.command = QString::fromUtf8(NSEncDec::unprotect(Xml::attr(root, "cmd").toLatin1(), NSServer::getMacAdr()));
    for (xmlNode* c : Xml::children(r.data())) {
        if (Xml::name(c) == QLatin1String("request")) r.number = Xml::text(c);
        else r.params << Xml::name(c) + QLatin1Char('=') + Xml::text(c);
    }
    return r;
}

inline CaipPtr dish(const char* id, const char* name, const char* unit, const char* price, int marketPrice = 0,
                    const char* methods = "") {
    auto c = std::make_shared<NSCaipClass>();
    c->Clear();
    c->m_strID = QString::fromUtf8(id);
    c->m_strName = QString::fromUtf8(name);
    c->m_strDanw = QString::fromUtf8(unit);
    c->m_strPrice = QString::fromUtf8(price);
    c->m_iPrice = marketPrice;
    c->m_strZuofID = QString::fromUtf8(methods);
    c->m_strCost = QString::number(QString::fromUtf8(price).toDouble() * 0.4);
    c->m_strMLL = QStringLiteral("60");
    return c;
}

// Some dishes, staff and tastes of the demo restaurant, as a sync would have
// stored them; 104 水煮鱼 is left out on purpose.
inline std::shared_ptr<NSCaipDBClass> installMenu() {
    auto db = std::make_shared<NSCaipDBClass>();
    db->m_CaipArray = {dish("101", "红烧肉", "份", "48"),     dish("102", "北京烤鸭", "只", "168"),
                       dish("103", "宫保鸡丁", "份", "38"),   dish("201", "活石斑鱼", "条", "0", 1, "Z01,Z02,Z04"),
                       dish("301", "清炒时蔬", "份", "28"),   dish("601", "米饭", "碗", "3"),
                       dish("701", "西红柿蛋汤", "份", "22"), dish("801", "商务套餐", "套", "88"),
                       dish("902", "鲜榨橙汁", "杯", "22")};
    db->m_CaipArray[7]->m_bisSet = 2;
    db->m_users->AddItem(QStringLiteral("1001"), QStringLiteral("张敏"), QString(""));
    db->m_users->AddItem(QStringLiteral("1002"), QStringLiteral("李强"), QString(""));
    NSServer::setCaipDB(db);
    return db;
}

// Everything of a table a failed command must leave as it was.
inline QString snapshot(const NSDeskClass& d) {
    QStringList out{d.m_strDeskID, d.m_strDeskName, d.m_strDeskState, d.m_strConsumeID, d.m_strWaiterID,
                    QString::number(d.m_iClientNum), d.m_strBeginTime, QString::number(d.m_iDeskConfirm),
                    QString::number(d.m_bSale)};
    for (const DishPtr& l : d.m_DishList)
        out << QStringLiteral("[%1 %2 %3 %4 %5 %6 %7 %8]")
                   .arg(l->m_strCaipID(), l->m_strCaipName, QString::number(l->m_fQuantity),
                        QString::number(l->m_iState), l->m_strXfmxID, QString::number(l->m_parentpos), l->m_strUnits,
                        l->m_struid);
    return out.join(u'|');
}

} // namespace cmdtest
