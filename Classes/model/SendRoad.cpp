#include "SendRoad.h"

#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSUserClass.h"
#include "OrderRow.h"

#include <QSet>

#include <QHash>

#include <algorithm>

SendRoad::Stage SendRoad::stage(const NSDishClass& line) {
    if (!isPending(line)) return Stage::Sent;
    if (isOnTheRoad(line)) return Stage::OnTheRoad;
    return isUnconfirmed(line) ? Stage::Unconfirmed : Stage::New;
}

bool SendRoad::isPending(const NSDishClass& line) {
    return line.m_iState == NSDishClass::kStateNew || line.m_iState == NSDishClass::kStateSending;
}

bool SendRoad::isOnTheRoad(const NSDishClass& line) { return line.m_iState == NSDishClass::kStateSending; }

bool SendRoad::isUnconfirmed(const NSDishClass& line) {
    return isPending(line) && !line.m_struid.isEmpty() && line.m_struid != QLatin1String(kNoUid);
}

bool SendRoad::isEditable(const NSDishClass& line) {
    return line.m_iState == NSDishClass::kStateNew && !isUnconfirmed(line);
}

bool SendRoad::keepsItsNumber(const NSDishClass& line) {
    return isUnconfirmed(line) && !line.m_strUserID.isEmpty();
}

bool SendRoad::isLineNumber(const QString& uid) {
    if (uid.isEmpty()) return false;
    for (const QChar c : uid)
        if (!c.isDigit()) return false;
    return true;
}

QString SendRoad::waiterOf(const NSDishClass& line, const QString& nowUser) {
    return line.m_strUserID.isEmpty() ? nowUser : line.m_strUserID;
}

bool SendRoad::keptInOrderFile(const NSDishClass& line) { return line.m_iState == NSDishClass::kStateNew; }

bool SendRoad::keptInWaitersFile(const NSDishClass& line) {
    return keptInOrderFile(line) && isLineNumber(line.m_struid) && !line.m_strUserID.isEmpty();
}

void SendRoad::newLine(NSDishClass& line) {
    line.m_iState = NSDishClass::kStateNew;
    giveBack(line);
}

void SendRoad::number(NSDishClass& line, NSUserClass& user) {
    if (line.m_struid == QLatin1String(kNoUid)) {
        line.m_struid = user.GetDishCount();
        line.m_strUserID = user.m_strUserID;
    } else if (line.m_strUserID.isEmpty()) {
        // Numbered before this process knew by whom: the best guess is now.
        line.m_strUserID = user.m_strUserID;
    }
}

void SendRoad::skipPast(const NSDeskClass& desk, qint64 highest, NSUserClass& user) {
    qint64 top = highest;
    // Known waiter or not: a line without one goes under the sender's.
    for (const DishPtr& line : desk.m_DishList)
        if (line && isUnconfirmed(*line) && isLineNumber(line->m_struid))
            top = std::max(top, line->m_struid.toLongLong());
    if (top >= 0 && user.m_iDishCount >= 0) user.CheckDishUid(QString::number(top));
}

void SendRoad::putOnRoad(NSDishClass& line) { line.m_iState = NSDishClass::kStateSending; }

void SendRoad::takeOffRoad(NSDishClass& line) { line.m_iState = NSDishClass::kStateNew; }

void SendRoad::noConfirmation(const QList<DishPtr>& lines) {
    for (const DishPtr& line : lines)
        if (line && isOnTheRoad(*line)) takeOffRoad(*line);
}

void SendRoad::newReturn(NSDishClass& line) {
    putOnRoad(line);
    giveBack(line);
}

void SendRoad::giveBack(NSDishClass& line) {
    line.m_struid = QString::fromLatin1(kNoUid);
    line.m_strUserID = QString("");
}

void SendRoad::numberAnew(NSDishClass& line, const QString& uid) { line.m_struid = uid; }

namespace {

// A stored row and a line are one order when they differ at most in what a
// return, a weighing, a gift or a hastening changes on the row.
bool sameOrder(const LineMatch::Line& row, const LineMatch::Line& line) {
    using F = LineMatch::Field;
    for (const F f : LineMatch::differences(row, line))
        if (f != F::Quantity && f != F::SecondQuantity && f != F::Weighed && f != F::ServeType &&
            f != F::Surcharge && f != F::Price)
            return false;
    return true;
}

} // namespace

bool SendRoad::dropStored(QList<DishPtr>& lines, const QList<DishPtr>& rows, const DishMenuLookup& menu) {
    QList<const NSDishClass*> stored; // rows this tablet stored under a uid, each stands for one line
    for (const DishPtr& row : rows)
        if (row && !isPending(*row) && !row->m_strStoredUid.isEmpty()) stored << row.get();
    if (stored.isEmpty()) return false;
    // The line is that row: sent, in the row's state, for whoever still holds it.
    auto take = [&](NSDishClass& line, auto matches) {
        for (const NSDishClass*& row : stored)
            if (row && matches(*row)) {
                line.m_iState = row->m_iState;
                row = nullptr;
                return true;
            }
        return false;
    };
    auto waits = [](const DishPtr& line) {
        return line && keptInOrderFile(*line) && isUnconfirmed(*line) && isLineNumber(line->m_struid) &&
               line->m_fQuantity >= 0.0f;
    };
    const qsizetype before = lines.size();
    // The row of the line's waiter, uid and dish, alike in what no later write
    // changes: another device under this tablet's identifier may have stored
    // a line of its own under the same waiter and uid.
    lines.removeIf([&](const DishPtr& line) {
        if (!waits(line) || !keepsItsNumber(*line)) return false;
        const LineMatch::Line ordered = OrderRow::ordered(*line, menu);
        return take(*line, [&](const NSDishClass& row) {
            return row.m_strUserID == line->m_strUserID && row.m_strStoredUid == line->m_struid &&
                   row.m_strCaipID() == line->m_strCaipID() && sameOrder(OrderRow::held(row), ordered);
        });
    });
    // Nobody knows who numbered the line any more (its waiters file was lost):
    // the row of the same uid and dish that equals it in every field a row
    // shows is that line. Renumbered instead, it would be stored twice.
    lines.removeIf([&](const DishPtr& line) {
        if (!waits(line) || keepsItsNumber(*line)) return false;
        const LineMatch::Line ordered = OrderRow::ordered(*line, menu);
        return take(*line, [&](const NSDishClass& row) {
            return row.m_strStoredUid == line->m_struid && row.m_strCaipID() == line->m_strCaipID() &&
                   LineMatch::same(OrderRow::held(row), ordered);
        });
    });
    // Returned, weighed or given since on the server, the row no longer
    // equals it: still that line when it is the only row of its uid and
    // dish alike in what no later write changes. Renumbered, it would be
    // stored twice.
    lines.removeIf([&](const DishPtr& line) {
        if (!waits(line) || keepsItsNumber(*line)) return false;
        const LineMatch::Line ordered = OrderRow::ordered(*line, menu);
        const auto alike = [&](const NSDishClass& row) {
            return row.m_strStoredUid == line->m_struid && row.m_strCaipID() == line->m_strCaipID() &&
                   sameOrder(OrderRow::held(row), ordered);
        };
        const auto rowsAlike =
            std::count_if(stored.cbegin(), stored.cend(), [&](const NSDishClass* row) { return row && alike(*row); });
        if (rowsAlike != 1) return false;
        return take(*line, alike);
    });
    return lines.size() != before;
}

bool SendRoad::returnWent(const NSDishClass& line, const QList<DishPtr>& rows) {
    // A return whose answer was lost and whose waiter nobody knows any more
    // (its waiters file was lost) cannot be asked again as a repeat: when the
    // row names its uid among this tablet's returns, it went. Sent under
    // another waiter it would be booked twice. (One whose waiter is known is
    // asked again.)
    if (!isPending(line) || line.m_fQuantity >= 0.0f || !isLineNumber(line.m_struid) || !line.m_strUserID.isEmpty())
        return false;
    for (const DishPtr& row : rows)
        if (row && !isPending(*row) && row->m_strXfmxID == line.m_strXfmxID)
            for (const QString& r : row->m_storedReturns)
                if (r.startsWith(line.m_struid + u'/')) return true;
    return false;
}

bool SendRoad::dropStrandedReturns(QList<DishPtr>& lines, const QList<DishPtr>& rows) {
    QHash<QString, float> left; // server line id -> quantity the table shows
    for (const DishPtr& row : rows)
        if (row && !isPending(*row) && !row->m_strXfmxID.isEmpty()) left.insert(row->m_strXfmxID, row->m_fQuantity);
    const qsizetype before = lines.size();
    lines.removeIf([&](const DishPtr& line) {
        if (!line || !keptInOrderFile(*line) || line->m_fQuantity >= 0.0f) return false;
        if (returnWent(*line, rows)) return true;
        const auto row = left.constFind(line->m_strXfmxID);
        return row == left.cend() || *row + 1e-4f < -line->m_fQuantity;
    });
    return lines.size() != before;
}

bool SendRoad::settleByRows(QList<DishPtr>& lines, const QList<DishPtr>& rows, const DishMenuLookup& menu) {
    const bool stored = dropStored(lines, rows, menu);
    return dropStrandedReturns(lines, rows) || stored;
}

bool SendRoad::onTableChosen(NSDeskClass& desk, bool sendAwaiting, bool guessRepeats, const DishMenuLookup& menu) {
    QSet<const NSDishClass*> guessed; // sent lines a guess stands for already
    bool changed = false;
    for (const DishPtr& line : desk.m_DishList) {
        if (!isPending(*line)) continue;
        if (line->m_struid == QLatin1String(kNoUid)) continue;
        // The server may hold it under this uid: a new one would store it twice.
        if (keepsItsNumber(*line)) continue;
        if (!sendAwaiting) {
            line->m_struid = QString::fromLatin1(kNoUid);
            changed = true;
        } else if (guessRepeats) {
            const LineMatch::Line ordered = OrderRow::ordered(*line, menu);
            for (const DishPtr& sent : desk.m_DishList) {
                if (isPending(*sent) || guessed.contains(sent.get())) continue;
                if (sent->m_strCaipID() == line->m_strCaipID() && sent->m_strZuofID == line->m_strZuofID &&
                    LineMatch::same(OrderRow::held(*sent), ordered)) {
                    line->m_struid = QString::fromLatin1(kRepeatGuess);
                    guessed.insert(sent.get());
                    changed = true;
                    break;
                }
            }
        }
    }
    return changed;
}
