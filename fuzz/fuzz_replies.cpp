// Every reply reader over arbitrary bytes. Each input is read by all of them,
// each on a fresh model: a reader that answers NO must have changed nothing,
// and one that answers YES must leave group indexes inside the table.
#include "BillPreview.h"
#include "LanguageText.h"
#include "NSATreeClass.h"
#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDingDClass.h"
#include "NSDishClass.h"
#include "NSKouwClass.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "NSYuDingClass.h"
#include "ReplyParser.h"
#include "TextUtil.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Clear() runs before the id and name are set, so nothing it resets can wipe them.
CaipPtr dish(const char* id, const char* name) {
    auto c = std::make_shared<NSCaipClass>();
    c->Clear();
    c->m_strID = QString::fromUtf8(id);
    c->m_strName = QString::fromUtf8(name);
    return c;
}

// Rebuilds the process-wide NSServer state that the readers look things up in and may change. It
// outlives a single input, so without this call one reader's changes would reach the next and a
// failure would depend on earlier inputs.
void freshState() {
    NSServer::resetState();
    NSServer::setJtNO(QStringLiteral("0"));
    NSServer::setFMIDSTYLE(2.0f);
    NSServer::setFBIGSTYLE(3.0f);
    auto db = std::make_shared<NSCaipDBClass>();
    db->m_CaipArray = {dish("1001", "宫保鸡丁"), dish("2001", "双人套餐"), dish("2002", "米饭")};
    NSKouwClass k;
    k.m_strKouwid = QStringLiteral("01");
    k.m_strKouw = QStringLiteral("辣");
    db->m_KwzfArray = {k};
    // One row is sold out from the start, so a reader that empties the list and then fails is
    // caught by comparing sellOut() texts.
    db->m_SellOut->AddItem(QStringLiteral("2002"), QStringLiteral("米饭"), QStringLiteral("0"));
    NSServer::setCaipDB(db);
    auto map = std::make_shared<NSATreeClass>();
    // AddChild gives back the new row's index, which the next call takes as the parent of table
    // A01.
    const int hall = map->AddChild(0, QString(""), QStringLiteral("大厅"), QString(""));
    map->AddChild(hall, QStringLiteral("A01"), QStringLiteral("1号桌"), QStringLiteral("1"));
    NSServer::setDesks(map);
    auto user = std::make_shared<NSUserClass>();
    user->m_strUserID = QStringLiteral("1001");
    NSServer::setNowUser(user);
}

// The dish ids come from the states: 8101, 8001, 8101, 8102. Two dishes thus share the id 8101,
// and a reader has to cope with the duplicate.
DeskPtr table() {
    auto t = std::make_shared<NSDeskClass>();
    t->m_strDeskID = QStringLiteral("A01");
    t->m_strConsumeID = QStringLiteral("B1");
    for (int state : {101, 1, 101, 102}) {
        auto d = std::make_shared<NSDishClass>();
        d->m_iState = state;
        d->m_strXfmxID = QString::number(8000 + state);
        t->m_DishList.append(d);
    }
    t->RenumberParentPos();
    return t;
}

// Each dish enters by its address and group index, so adding, removing, swapping or regrouping
// dishes alters the text.
QString snapshot(const NSDeskClass& t) {
    QString s = t.m_strDeskState + u'|' + t.m_strConsumeID + u'|' + t.m_strWaiterID + u'|' +
                QString::number(t.m_iClientNum) + u'|' + t.m_strBeginTime + u'|' +
                QString::number(t.m_iDeskConfirm) + u'|' + QString::number(t.m_bSale);
    for (const DishPtr& d : t.m_DishList)
        s += u';' + QString::number(quintptr(d.get())) + u',' + QString::number(d->m_parentpos);
    return s;
}

QString sellOut() {
    const NSATreeClass& t = *NSServer::getCaipDB()->m_SellOut;
    return t.m_code.join(u',') + u'|' + t.m_name.join(u',') + u'|' + t.m_state.join(u',');
}

// Aborts by itself instead of using assert, so the checks also hold in builds with NDEBUG.
void check(bool holds) {
    if (!holds) std::abort();
}

// Both texts are taken before the reader runs, since it works directly on this desk and the shared
// sold-out list. A refused reply must leave both equal.
void tableContents(const QByteArray& reply, bool detail) {
    freshState();
    DeskPtr t = table();
    const QString before = snapshot(*t);
    const QString soldBefore = sellOut();
    NSCaipDBClass* const db = NSServer::getCaipDB().get();
    const bool ok = detail ? ReplyParser::deskDetail(reply, *t, db) : ReplyParser::updateMenu(reply, *t, db);
    if (!ok) {
        check(snapshot(*t) == before);
        check(sellOut() == soldBefore);
        return;
    }
    // With four dishes a group index of 3 passes and 4 aborts, as it would point past the end of
    // the list.
    for (const DishPtr& d : t->m_DishList)
        check(d && d->m_parentpos < t->m_DishList.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));

    freshState();
    NSUserClass user;
    user.m_strUserID = QStringLiteral("1001");
    // Starting from 5 rather than 0 makes a reset visible: a refused login must keep exactly 5, an
    // accepted one may only keep or raise it.
    user.m_iDishCount = 5;
    if (!ReplyParser::login(reply, user, NSServer::getJtNO(), NSServer::getEnc())) {
        check(user.m_iDishCount == 5);
    } else {
        check(user.m_iDishCount >= 5);
    }

    (void)ReplyParser::deskState(reply);
    for (const auto read : {ReplyParser::openDesk, ReplyParser::yudOpen}) {
        DeskPtr t = table();
        const QString before = snapshot(*t);
        if (!read(reply, *t)) check(snapshot(*t) == before);
    }
    (void)ReplyParser::record(QString::fromUtf8(reply));

    NSATreeClass tree;
    // An untouched tree has length 1, not 0, because row 0 is its root.
    if (!ReplyParser::treeData(reply, tree)) check(tree.m_length == 1);
    QList<NSDingDClass> list;
    if (!ReplyParser::yudList(reply, list)) check(list.isEmpty());
    (void)ReplyParser::webPage(reply);
    BillPreview preview;
    // A preview without a page is "" whatever figures came with it.
    ReplyParser::billPreview(reply, preview);
    check(!preview.page.isEmpty() || preview.text(&langText).isEmpty());

    tableContents(reply, false);
    tableContents(reply, true);

    // The two table readers were given the shared database, so it is rebuilt before the
    // reservation is read.
    freshState();
    NSYuDingClass yuding;
    // isNull() is stricter than isEmpty(): even assigning "" to consumeid before refusing the
    // reply would abort.
    if (!ReplyParser::yudInfo(reply, yuding, NSServer::getDesks().get(), NSServer::nowUserId(),
                              NSServer::getCaipDB().get())) check(yuding.consumeid.isNull() && yuding.m_DishList.isEmpty());
    return 0;
}
