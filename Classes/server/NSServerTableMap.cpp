// The table map: rooms and tables from the data files, the state of every
// table from a "deskstate" reply, and the offline tables of the tablet.

#include "DeskStates.h"
#include "NSATreeClass.h"
#include "NSDeskClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "TextUtil.h"
#include "XMLDocument.h"

#include <QHash>

namespace {

// Meaning depends on the file: a room uses f1 as its id and f2 as its name; a table adds f3, its
// room's id, and f4, its state.
struct Record {
    QString f1, f2, f3, f4;
};

// The `record` rows of a protected data file's first `data` element.
QList<Record> records(const QString& fileName) {
    QList<Record> out;
    const QByteArray plain = NSServer().stringDataReadFromFile(NSServer::getDataPath() + QStringLiteral("/") + fileName);
    const Xml::Doc doc = XMLDocument(plain);
    for (const xmlNode* r : Xml::children(Xml::child(Xml::root(doc), "data"), "record"))
        out.append({Xml::attr(r, "f1"), Xml::attr(r, "f2"), Xml::attr(r, "f3"), Xml::attr(r, "f4")});
    return out;
}

// The state columns of a reply's `desk` or `bill` element.
struct TableState {
    // of() fills these in declaration order, so reordering them would put a reply column in the
    // wrong field.
    QString state, bill, line2;
    int uint = 0, int2 = 0;
    static TableState of(const xmlNode* n) {
        return {Xml::attr(n, "f2"), Xml::attr(n, "f3"), Xml::attr(n, "f6"), TextUtil::intValue(Xml::attr(n, "f4")),
                TextUtil::intValue(Xml::attr(n, "f7"))};
    }
};

// Either `own` or `bills` is filled, as `hasBills` tells: with a bill present the desk's own
// columns are not read.
struct ReplyDesk {
    bool hasBills = false;
    TableState own;
    QList<TableState> bills;
};

// An entry with every text column "" (the tree table leaves them null).
int addEntry(NSATreeClass& tree, int parent, const QString& code, const QString& name, const QString& state) {
    const int i = tree.AddChild(parent, code, name, state);
    tree.m_str1[i] = TextUtil::emptyText();
    tree.m_str2[i] = TextUtil::emptyText();
    return i;
}

void setState(NSATreeClass& tree, int i, const TableState& st) {
    tree.m_state[i] = st.state;
    tree.m_str1[i] = st.bill;
    tree.m_str2[i] = st.line2;
    tree.m_uint[i] = st.uint;
    tree.m_int2[i] = st.int2;
}

} // namespace

// The tree is filled completely before setDesks() gets it. Without a reply, tables keep the state
// of the data file and no offline tables are added, whatever `addOffline` says.
void NSServer::loadDesks(const std::optional<QString>& reply, bool addOffline) {
    auto tree = std::make_shared<NSATreeClass>();
    const QList<Record> tables = records(QStringLiteral("zuot.dat"));
    const QList<Record> rooms = records(QStringLiteral("ssdept.dat"));

    // The reply's desks by table id, in reply order.
    QHash<QString, QList<ReplyDesk>> replyDesks;
    if (reply) {
        const Xml::Doc doc = XMLDocument(reply->toUtf8());
        for (const xmlNode* d : Xml::children(Xml::child(Xml::root(doc), "data"), "desk")) {
            ReplyDesk rd;
            const QList<xmlNode*> bills = Xml::children(d, "bill");
            rd.hasBills = !bills.isEmpty();
            if (rd.hasBills)
                for (const xmlNode* b : bills) rd.bills.append(TableState::of(b));
            else
                rd.own = TableState::of(d);
            replyDesks[Xml::attr(d, "f1")].append(rd);
        }
    }

    // Only when both files give no record: one room with one table, which a reply's states do not
    // reach.
    if (rooms.isEmpty() && tables.isEmpty()) {
        const int room =
            addEntry(*tree, 0, TextUtil::emptyText(), QStringLiteral("一楼宴会区"), TextUtil::emptyText());
        addEntry(*tree, room, QStringLiteral("00010024"), QStringLiteral("Y1"), QStringLiteral("10"));
    }

    // Tables by room id, in file order.
    QHash<QString, QList<qsizetype>> tablesOfRoom;
    // Saves a pass over all tables for each room; a table whose f3 matches no room's f1 gets no
    // entry.
    for (qsizetype t = 0; t < tables.size(); ++t) tablesOfRoom[tables[t].f3].append(t);

    for (const Record& room : rooms) {
        const int roomIndex = addEntry(*tree, 0, TextUtil::emptyText(), room.f2, TextUtil::emptyText());
        for (const qsizetype t : tablesOfRoom.value(room.f1)) {
            const Record& table = tables[t];
            const int ti = addEntry(*tree, roomIndex, table.f1, table.f2, table.f4);
            if (!reply) continue;
            // The reply replaces the file's f4 entirely: a table it does not name becomes free,
            // with no bill.
            setState(*tree, ti,
                     TableState{DeskState::kFree, TextUtil::emptyText(), TextUtil::emptyText(), 0, 0});
            // An id can occur twice in a reply. If the first desk has two bills and the second
            // none, the table gets two children and the open state, then the second's own state
            // over it; the children stay.
            for (const ReplyDesk& rd : replyDesks.value(table.f1)) {
                if (!rd.hasBills) {
                    setState(*tree, ti, rd.own);
                    continue;
                }
                tree->m_state[ti] = DeskState::kOpen;
                for (const TableState& bill : rd.bills) {
                    // The child repeats the table's code and name, so only the columns set next
                    // tell bills apart.
                    const int bi = addEntry(*tree, ti, table.f1, table.f2, TextUtil::emptyText());
                    setState(*tree, bi, bill);
                }
            }
        }
    }

    if (reply && addOffline) {
        const int group =
            addEntry(*tree, 0, TextUtil::emptyText(), langText("outdesk1"), DeskState::kNewOffline);
        tree->m_str2[group] = langText("outdesk2");
        const QList<DeskPtr> offline = offeredOutDesks();
        for (qsizetype i = 0; i < offline.size(); ++i) {
            const DeskPtr& desk = offline.at(i);
            const QString name =
                TextUtil::formatArgs(langText("outdesk3"), desk->m_iClientNum, int(desk->m_DishList.size()));
            const int e = addEntry(*tree, 0, desk->m_strKongjID, name, DeskState::kOffline);
            tree->m_str2[e] = TextUtil::formatArgs(langText("outdesk4"), desk->GetAllDishPrice().toDouble());
            // The position in the offered list, where a server table has a number from the reply:
            // it finds the right desk only while that list is unchanged.
            tree->m_uint[e] = int(i);
        }
    }

    setDesks(tree);
}
