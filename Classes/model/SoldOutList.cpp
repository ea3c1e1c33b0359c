/*
 * Reads the menu database's sold-out table for one dish, for a line with its members, or for whole
 * groups of lines, and replaces that table when a newer list arrives. Every question about a dish
 * ends in state, which tells an unlisted dish from one listed without a count. ask stamps a
 * request before it goes out, and take compares that stamp with the one stored in the database.
 */
#include "SoldOutList.h"

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"

#include <atomic>

namespace {
constexpr char16_t kNoneLeft[] = u"0";
}

SoldOutList SoldOutList::of(const NSCaipDBClass* db) { return SoldOutList(db ? db->m_SellOut.get() : nullptr); }

QString SoldOutList::state(const QString& dishId) const {
    // An empty id is no dish (it would find the table's root).
    if (!m_table || dishId.isEmpty()) return {};
    const int row = m_table->FindID(dishId);
    if (row < 0 || row >= m_table->m_state.size()) return {};
    const QString& s = m_table->m_state[row];
    // Null means that the dish has no entry, so an entry whose text is null is answered as empty
    // instead.
    return s.isNull() ? QString("") : s;
}

// Only the exact text "0" counts; an entry with an empty state leaves the dish orderable.
bool SoldOutList::isSoldOut(const QString& dishId) const { return state(dishId) == kNoneLeft; }

QString SoldOutList::left(const QString& dishId) const {
    const QString s = state(dishId);
    // An entry without a count says nothing about what is left.
    return s == kNoneLeft || s.isEmpty() ? QString() : s;
}

const NSDishClass* SoldOutList::refused(const NSDishClass& line, const QList<DishPtr>& addOns) const {
    if (isSoldOut(line.m_strCaipID())) return &line;
    if (const NSDishClass* member = refused(line.m_ExDishs)) return member;
    return refused(addOns);
}

const NSDishClass* SoldOutList::refused(const QList<DishPtr>& lines) const {
    for (const DishPtr& l : lines)
        if (l && isSoldOut(l->m_strCaipID())) return l.get();
    return nullptr;
}

QList<SoldOutGroups::Line> SoldOutList::groupLines(const QList<DishPtr>& lines) const {
    QList<SoldOutGroups::Line> out;
    int head = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const DishPtr& l = lines[i];
        SoldOutGroups::Line line;
        if (l) {
            line.name = l->m_strCaipName;
            line.soldOut = isSoldOut(l->m_strCaipID());
            // The open head is kept by its index. For a set, two of its dishes and a tea, both
            // dishes get head 0 and the tea closes the group. A null line closes it too, but still
            // gets an entry, so the indexes match those of `lines`.
            if (head >= 0 && l->isMemberOf(*lines[head]))
                line.head = head;
            else
                head = l->isGroupHead() ? int(i) : -1;
        } else {
            head = -1;
        }
        out << line;
    }
    return out;
}

QList<DishPtr> SoldOutList::takeOrderable(QList<DishPtr>& lines, QStringList* names) const {
    const SoldOutGroups::Outcome taken = SoldOutGroups::take(groupLines(lines));
    QList<DishPtr> orderable, kept;
    // The outcome holds indexes into `lines`, so both lists are filled before `lines` is replaced.
    for (const int k : taken.kept) orderable << lines[k];
    for (const int k : taken.left) kept << lines[k];
    lines = kept;
    if (names)
        for (const QString& n : taken.soldOut)
            if (!names->contains(n)) *names << n;
    return orderable;
}

quint64 SoldOutList::ask() {
    // Asked on the main thread and on the sold-out refresh's worker alike.
    static std::atomic<quint64> last{0};
    return ++last;
}

bool SoldOutList::take(NSCaipDBClass& db, const QList<Entry>& entries, quint64 asked) {
    // With 7 stored, a reply stamped 5 is dropped, while one stamped 7 or 8 is taken. An empty
    // list that is taken clears the table, and every dish can be ordered again.
    if (!db.m_SellOut || asked < db.m_SellOutAsked) return false;
    db.m_SellOutAsked = asked;
    NSATreeClass& table = *db.m_SellOut;
    table.RemoveAll();
    for (const Entry& e : entries)
        table.AddItem(e.code, e.name, e.state);
    return true;
}

void SoldOutList::carry(const NSCaipDBClass& from, NSCaipDBClass& to) {
    if (!from.m_SellOut || !to.m_SellOut) return;
    to.m_SellOut->copy(*from.m_SellOut);
    // The stamp goes along with the rows; without it, a reply older than the carried list could
    // replace it.
    to.m_SellOutAsked = from.m_SellOutAsked;
}
