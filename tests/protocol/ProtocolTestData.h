#pragma once
// A small menu database and order lines for the builder and reply tests.
//   dishes: 1001 宫保鸡丁, 2001 双人套餐 (set), 2002 米饭, 3001 鲈鱼 (market
//           price), 4001 啤酒; tastes and methods: 01 辣 (method), 02 清蒸
//           (method), T3 少冰 (taste)

#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSKouwClass.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "NSYuDingClass.h"
#include "OrderTestData.h"
#include "TestSupport.h"
#include "TextUtil.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace protodata {

using testdata::line;
using testdata::logIn;
using testdata::table;

constexpr int kNew = NSDishClass::kStateNew;
const QString kNetworkFailed = QString::fromUtf8("网络连接失败");

// Compares `actual` with the golden file at `path` under the fixtures.
// ORVEX_UPDATE_GOLDEN=1 rewrites the file from the code and skips the test (review the diff).
inline void expectGolden(const QString& path, const QByteArray& actual) {
    const QString file = testutil::fixturePath(path);
    // Rewritten, the file would only be compared with itself.
    if (qEnvironmentVariableIntValue("ORVEX_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(testutil::writeFile(file, actual));
        GTEST_SKIP() << "rewrote " << qPrintable(file) << ": review the diff";
    }
    EXPECT_EQ(QString::fromUtf8(testutil::readFile(file)), QString::fromUtf8(actual)) << path.toStdString();
}

inline CaipPtr dish(const char* id, const char* name, const char* price, const char* unit, int isSet = 0,
                    int marketPrice = 0) {
    auto c = std::make_shared<NSCaipClass>();
    c->Clear();
    c->m_strID = QString::fromUtf8(id);
    c->m_strName = QString::fromUtf8(name);
    c->m_strPrice = QString::fromUtf8(price);
    c->m_strDanw = QString::fromUtf8(unit);
    c->m_bisSet = isSet;
    c->m_iPrice = marketPrice;
    return c;
}

inline NSKouwClass taste(const char* id, const char* name, bool method) {
    NSKouwClass k;
    k.m_strKouwid = QString::fromUtf8(id);
    k.m_strKouw = QString::fromUtf8(name);
    k.m_bZuof = method;
    return k;
}

inline std::shared_ptr<NSCaipDBClass> installMenu() {
    auto db = std::make_shared<NSCaipDBClass>();
    db->m_CaipArray = {dish("1001", "宫保鸡丁", "28", "份"), dish("2001", "双人套餐", "88", "套", 2),
                       dish("2002", "米饭", "2", "碗"), dish("3001", "鲈鱼", "0", "条", 0, 1),
                       dish("4001", "啤酒", "12", "瓶")};
    db->m_KwzfArray = {taste("01", "辣", true), taste("02", "清蒸", true), taste("T3", "少冰", false)};
    NSServer::setCaipDB(db);
    return db;
}

// One line as the table-contents readers fill it:
// id|dish|qty|state|flags|group|taste ids|taste
// text|serving|price|waiter|user|pieces|unit|remark|var|time|uid
inline QString describe(const NSDishClass& d) {
    QString flags = QString(d.m_bisSet ? "S" : "") + (d.m_bisExp ? "E" : "") + (d.m_bAddOn ? "A" : "");
    if (flags.isEmpty()) flags = "-";
    return QStringList{d.m_strXfmxID,
                       d.m_strCaipID(),
                       TextUtil::fmtNum(d.m_fQuantity),
                       QString::number(d.m_iState),
                       flags,
                       QString::number(d.m_parentpos),
                       d.m_KouwArray.join(','),
                       d.m_strKouw,
                       QString::number(d.m_iType),
                       d.m_strPrice,
                       d.m_strWaiterID,
                       d.m_strUserID,
                       TextUtil::fmtNum(d.m_fQuantity2),
                       d.m_strUnits,
                       d.m_strRemark,
                       QString::number(d.m_iVarQty),
                       d.m_strTime,
                       d.m_struid}
        .join('|');
}

inline QStringList describeLines(const QList<DishPtr>& lines) {
    QStringList out;
    for (const DishPtr& d : lines)
        out << (d ? describe(*d) : QStringLiteral("null"));
    return out;
}

// The table's own fields: id|guests|bill|state|waiter|opened|confirmed|sale
inline QString describeTable(const NSDeskClass& t) {
    return QStringList{t.m_strDeskID,
                       QString::number(t.m_iClientNum),
                       t.m_strConsumeID,
                       t.m_strDeskState,
                       t.m_strWaiterID,
                       t.m_strBeginTime,
                       QString::number(t.m_iDeskConfirm),
                       QString::number(t.m_bSale)}
        .join('|');
}

// The sold-out list: code|name|state per entry.
inline QStringList describeSellOut() {
    QStringList out;
    auto db = NSServer::getCaipDB();
    if (!db || !db->m_SellOut) return out;
    const NSATreeClass& t = *db->m_SellOut;
    for (int i = 1; i < t.m_length; ++i)
        out << t.m_code[i] + "|" + t.m_name[i] + "|" + t.m_state[i];
    return out;
}

} // namespace protodata
