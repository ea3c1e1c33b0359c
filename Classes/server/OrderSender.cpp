/*
 * Picks a table's pending lines for a send, numbers them, runs the order and return requests and
 * reads the table back. A send goes through mark, which saves the numbered lines and puts them on
 * the road, then transmit, which calls addDish through perWaiter, then sendReturns, then
 * updateMenu. The steps hand on their work in the stage, uid and quantity of the lines in
 * m_DishList, where the sign of the quantity parts orders from returns. So mark has to come before
 * transmit, whose order request looks for lines already on the road.
 */
#include "OrderSender.h"

#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "NumberingWaiters.h"
#include "SendRoad.h"
#include "SoldOutList.h"
#include "TableJobs.h"

#include <QStringList>

#include <algorithm>

bool OrderSender::isUnpriced(const NSDishClass& line) {
    return SendRoad::isPending(line) && line.awaitsPrice();
}

// Changes the desk while counting: a component keeps m_bisChoose only if headOf finds its set line
// and that line is ticked too. With the set line unticked and two components ticked, both lose
// their tick and neither adds to `ticked`.
OrderSender::Counts OrderSender::count(NSDeskClass& desk) {
    Counts c;
    const QList<DishPtr>& list = desk.m_DishList;
    for (const DishPtr& line : list) {
        if (!line || !SendRoad::isPending(*line)) continue;
        ++c.pending;
        if (!line->m_bisChoose) continue;
        if (line->isGroupMember()) {
            const DishPtr head = desk.headOf(*line);
            const bool setTicked = head && head->m_bisChoose;
            if (!setTicked) {
                line->m_bisChoose = false;
                continue;
            }
        }
        ++c.ticked;
    }
    QList<DishPtr> pending;
    for (const DishPtr& line : list)
        if (line && SendRoad::isPending(*line)) pending << line;
    c.pendingDishes = NSDeskClass::dishCount(pending);
    // With nothing ticked, chosen falls back to every pending line, so without this test
    // tickedDishes would equal pendingDishes instead of 0. It has to follow the first loop, which
    // corrects the ticks chosen reads.
    if (c.ticked > 0) c.tickedDishes = NSDeskClass::dishCount(chosen(desk, -1));
    return c;
}

// Both answers are gathered in one pass, because only its end tells whether anything is ticked. A
// priced line ticked beside an unpriced one left unticked gives false; with that tick gone the
// result is true.
bool OrderSender::needsPriceWarning(const NSDeskClass& desk) {
    bool anyTicked = false, tickedUnpriced = false, anyUnpriced = false;
    for (const DishPtr& line : desk.m_DishList) {
        if (!line || !SendRoad::isPending(*line)) continue;
        const bool unpriced = isUnpriced(*line);
        anyUnpriced = anyUnpriced || unpriced;
        if (line->m_bisChoose) {
            anyTicked = true;
            tickedUnpriced = tickedUnpriced || unpriced;
        }
    }
    return anyTicked ? tickedUnpriced : anyUnpriced;
}

// Passes on the larger of the two highest uids, 152 for 140 and 152. It must run before
// SendRoad::number, so that fresh numbers start beyond those still unconfirmed.
void OrderSender::skipUnconfirmed(const NSDeskClass& desk, NSUserClass& user) {
    SendRoad::skipPast(desk, std::max(NumberingWaiters::highestUid(NSServer::getDataPath()), TableJobs::highestUid()),
                       user);
}

QList<DishPtr> OrderSender::chosen(const NSDeskClass& desk, int sendIndex) {
    QList<DishPtr> marked;
    const QList<DishPtr>& list = desk.m_DishList;
    if (sendIndex < 0) {
        // The m_parentpos of the set being taken, or -1 while none is.
        int setIndex = -1;
        for (const DishPtr& line : list) {
            if (!line || !SendRoad::isPending(*line)) continue;
            // An unticked component comes along with its set: a ticked head with m_parentpos 4
            // makes setIndex 4, and later pending lines with m_parentpos 4 are taken as well. A
            // taken line that is neither a head nor m_bisExp ends the set.
            if (!(line->m_bisChoose || (setIndex >= 0 && line->m_parentpos == setIndex))) continue;
            marked << line;
            if (line->isGroupHead())
                setIndex = line->m_parentpos;
            else if (!line->m_bisExp)
                setIndex = -1;
        }
        if (marked.isEmpty())
            for (const DishPtr& line : list)
                if (line && SendRoad::isPending(*line)) marked << line;
    } else if (sendIndex < list.size()) {
        // The index counts all rows of m_DishList, sent ones included. A row that is sent or
        // unticked, or an index past the end, gives an empty list; the fallback to every pending
        // line is for negative indexes alone.
        const DishPtr& line = list[sendIndex];
        if (line && SendRoad::isPending(*line) && line->m_bisChoose) marked << line;
    }
    return marked;
}

QStringList OrderSender::soldOut(const NSDeskClass& desk, int sendIndex) {
    const SoldOutList list = NSServer::getSoldOut();
    QStringList names;
    // Returns and zero quantities are passed over, and a name shared by several lines is listed
    // once.
    for (const DishPtr& line : chosen(desk, sendIndex))
        if (line->m_fQuantity > 0.0f && list.isSoldOut(line->m_strCaipID()) && !names.contains(line->m_strCaipName))
            names << line->m_strCaipName;
    return names;
}

bool OrderSender::sendsSomething(const NSDeskClass& desk, int sendIndex) {
    // Compared with zero, not tested for being above it, so a return of -1 counts too; lines that
    // are all at 0 give false.
    for (const DishPtr& line : chosen(desk, sendIndex))
        if (line->m_fQuantity != 0.0f) return true;
    return false;
}

int OrderSender::mark(const DeskPtr& desk, int sendIndex, NSUserClass& user, QList<DishPtr>* numbered) {
    QList<DishPtr> marked = chosen(*desk, sendIndex);
    // Guessed under this waiter, a return that went under another would be
    // booked twice: it stays off the road, and the returns drop it.
    marked.removeIf([&](const DishPtr& l) { return SendRoad::returnWent(*l, desk->m_DishList); });
    // Leaves before the user's counter or the order file is touched.
    if (marked.isEmpty()) return 0;
    // The uids reach the disk before the request can reach the server.
    skipUnconfirmed(*desk, user);
    for (const DishPtr& line : marked) {
        // Must be tested before number gives the line its uid. A line with a uid from an earlier
        // send stays out of `numbered`, since transmit may give those numbers back and the earlier
        // one may be stored already.
        if (numbered && line->m_struid == QLatin1String(SendRoad::kNoUid)) *numbered << line;
        SendRoad::number(*line, user);
    }
    NSServer::saveSelectDish();
    // Only after the save: the order file keeps pending lines that are off the road, so lines put
    // on it sooner would be missing from the file.
    for (const DishPtr& line : marked) SendRoad::putOnRoad(*line);
    return int(marked.size());
}

bool OrderSender::numberAnew(const DeskPtr& desk, const QString& waiter, NSUserClass& user,
                             const NSServer::TakenNumbers& taken, bool returns) {
    if (taken.lines.isEmpty()) return false;
    QList<DishPtr> onRoad, anew;
    for (const DishPtr& line : desk->m_DishList) {
        if (!line || !SendRoad::isOnTheRoad(*line)) continue;
        onRoad << line;
        // The sign must fit `returns`, and uid and dish id must match as a pair; the same uid with
        // another dish is not renumbered.
        if ((line->m_fQuantity < 0.0f) == returns && SendRoad::waiterOf(*line, user.m_strUserID) == waiter &&
            taken.lines.contains(std::pair(line->m_struid, line->m_strCaipID())))
            anew << line;
    }
    if (anew.isEmpty()) return false;
    // Past the waiter's numbers on the server and every unconfirmed line's here.
    qint64 next = std::max({taken.next, NumberingWaiters::highestUid(NSServer::getDataPath()) + 1,
                            TableJobs::highestUid() + 1});
    // `next` is the first free number. With taken.next 120, a highest saved uid of 125 and a
    // highest job uid of 118 it starts at 126, and a line on the road numbered 130 lifts it to
    // 131.
    for (const DishPtr& line : onRoad)
        if (SendRoad::isLineNumber(line->m_struid)) next = std::max(next, line->m_struid.toLongLong() + 1);
    if (waiter == user.m_strUserID && user.m_iDishCount >= 0) user.CheckDishUid(QString::number(next - 1));
    // The new numbers reach the order file before the request leaves, as at
    // the marking: off the road while saved.
    for (const DishPtr& line : onRoad) SendRoad::takeOffRoad(*line);
    // The user's own lines draw on the user's count when it is not negative; otherwise the numbers
    // come from `next`, so two lines starting at 131 get 131 and 132.
    for (const DishPtr& line : anew)
        SendRoad::numberAnew(*line, waiter == user.m_strUserID && user.m_iDishCount >= 0 ? user.GetDishCount()
                                                                                        : QString::number(next++));
    NSServer::saveSelectDish();
    // Puts back all lines taken off above, not just the renumbered ones, so the repeated request
    // finds the same set.
    for (const DishPtr& line : onRoad) SendRoad::putOnRoad(*line);
    return true;
}

template <class Exchange, class Belongs>
bool OrderSender::perWaiter(const DeskPtr& desk, const QString& nowUser, Belongs belongs, Exchange exchange) {
    // Collected before the loop below, which takes lines off the road and would change what this
    // search finds.
    QStringList waiters;
    for (const DishPtr& line : desk->m_DishList)
        if (line && SendRoad::isOnTheRoad(*line) && belongs(*line)) {
            const QString w = SendRoad::waiterOf(*line, nowUser);
            if (!waiters.contains(w)) waiters << w;
        }
    // With no matching line the exchange still runs once, under the current user.
    if (waiters.isEmpty()) return exchange(nowUser);
    for (const QString& w : waiters) {
        QList<DishPtr> held;
        for (const DishPtr& line : desk->m_DishList)
            if (line && SendRoad::isOnTheRoad(*line) && belongs(*line) &&
                SendRoad::waiterOf(*line, nowUser) != w) {
                SendRoad::takeOffRoad(*line);
                held << line;
            }
        const bool ok = exchange(w);
        // Put back before the result is checked, so that after a failure the waiters not yet
        // served have their lines on the road, where the caller's noConfirmation finds them.
        for (const DishPtr& line : held) SendRoad::putOnRoad(*line);
        if (!ok) return false;
    }
    return true;
}

OrderSender::Outcome OrderSender::transmit(const DeskPtr& desk, NSUserClass& user,
                                           const QList<DishPtr>& numbered, QString* refusal, Reread* reread) {
    NSServer().playSound(QStringLiteral("SEND"));
    NSServer::getRubbishs(desk)->clear();
    const QString now = user.m_strUserID;

    // A send that carries returns alone has no order to make.
    const bool anyOrder = std::any_of(desk->m_DishList.cbegin(), desk->m_DishList.cend(), [](const DishPtr& l) {
        return l && SendRoad::isOnTheRoad(*l) && l->m_fQuantity >= 0.0f;
    });
    // Whether the request of the lines numbered now may have been stored;
    // whether the server refused this send's first request (then none was).
    bool numberedMayBeStored = false, anyDone = false, refusedFirst = false;
    QString reason;
    // The order request is skipped only when there are returns and no order line; with neither,
    // perWaiter still makes one request.
    const bool ordered =
        !anyOrder && desk->HaveDelDish()
            ? true
            : perWaiter(desk, now, [](const NSDishClass& l) { return l.m_fQuantity >= 0.0f; },
                        [&](const QString& w) {
                            bool refused = false;
                            NSServer::TakenNumbers taken;
                            bool done = NSServer().addDish(*desk, w, &refused, refusal ? &reason : nullptr, &taken);
                            // Numbers another device took: sent once more under new ones.
                            if (refused && numberAnew(desk, w, user, taken)) {
                                reason.clear();
                                done = NSServer().addDish(*desk, w, &refused, refusal ? &reason : nullptr);
                            }
                            // Lines numbered by this send go out under the current user, so only
                            // that request counts. If an older waiter's request fails first, this
                            // stays false and the new numbers can be given back; a failure without
                            // a refusal keeps them.
                            if (w == now) numberedMayBeStored = !refused;
                            // Reads anyDone before it is updated. If one waiter's request was
                            // stored and the next is refused, this is false and the outcome is
                            // OrderFailed, not Refused.
                            refusedFirst = refused && !anyDone;
                            anyDone = anyDone || done;
                            return done;
                        });
    if (!ordered) {
        SendRoad::noConfirmation(desk->m_DishList);
        if (!numberedMayBeStored)
            for (const DishPtr& line : numbered) SendRoad::giveBack(*line);
        NSServer::saveSelectDish();
        if (refusal) *refusal = reason;
        if (!refusedFirst) return Outcome::OrderFailed;
        // Refused, the table may hold another bill than the one read (moved,
        // cleared by another tablet): read as the server holds it.
        const Reread read = updateMenu(desk);
        // Written only where a re-read took place; after OrderFailed or ReturnsFailed the caller's
        // value is unchanged.
        if (reread) *reread = read;
        return Outcome::Refused;
    }

    // The order lines the server acknowledged wait for the next re-read when
    // the returns fail; the returns are pending again, in the order file.
    if (desk->HaveDelDish() && !sendReturns(desk, user)) {
        NSServer::saveSelectDish();
        return Outcome::ReturnsFailed;
    }

    const Reread read = updateMenu(desk);
    if (reread) *reread = read;
    if (read == Reread::Failed) {
        SendRoad::noConfirmation(desk->m_DishList);
        NSServer::saveSelectDish();
        return Outcome::RereadFailed;
    }
    // The table holds the server's rows now, every sent line confirmed.
    NSServer::saveSelectDish();
    return read == Reread::UnknownDish ? Outcome::UnknownDish : Outcome::Sent;
}

void OrderSender::dropReturnsThatWent(const DeskPtr& desk) {
    // A copy to compare against, because removeIf rearranges m_DishList while the test still needs
    // all its rows.
    const QList<DishPtr> rows = desk->m_DishList;
    if (desk->m_DishList.removeIf([&](const DishPtr& l) { return l && SendRoad::returnWent(*l, rows); }) == 0) return;
    desk->RenumberParentPos();
    NSServer::saveSelectDish(desk);
}

bool OrderSender::sendReturns(const DeskPtr& desk, NSUserClass& user, bool* refused) {
    if (refused) *refused = false;
    dropReturnsThatWent(desk);
    QList<DishPtr> returns;
    for (const DishPtr& line : desk->m_DishList)
        if (line && SendRoad::isPending(*line) && line->m_fQuantity < 0.0f) returns << line;
    // Nothing to return counts as success, also when the drop above removed the last one.
    if (returns.isEmpty()) return true;
    skipUnconfirmed(*desk, user);
    // Off the road while saved: the order file keeps them as pending returns.
    for (const DishPtr& line : returns) {
        SendRoad::number(*line, user);
        // Returns marked by mark are already on the road, and saved like that they would be
        // missing from the order file.
        SendRoad::takeOffRoad(*line);
    }
    NSServer::saveSelectDish();
    for (const DishPtr& line : returns) SendRoad::putOnRoad(*line);
    const QString now = user.m_strUserID;
    const bool booked = perWaiter(
        desk, now, [](const NSDishClass& l) { return l.m_fQuantity <= 0.0f; },
        [&](const QString& w) {
            const QString who = w == now ? NSServer::nowUserId() : w;
            NSServer::TakenNumbers taken;
            bool done = NSServer().XDelDish(*desk, who, refused, &taken);
            // Numbers another device took: sent once more under new ones.
            if (!done && numberAnew(desk, w, user, taken, true)) done = NSServer().XDelDish(*desk, who, refused);
            return done;
        });
    // Limited to the returns, so order lines acknowledged earlier in the same send keep their
    // stage.
    if (!booked) SendRoad::noConfirmation(returns);
    return booked;
}

OrderSender::Reread OrderSender::updateMenu(const DeskPtr& desk) {
    auto kept = [&] {
        return std::count_if(desk->m_DishList.cbegin(), desk->m_DishList.cend(),
                             [](const DishPtr& l) { return l && SendRoad::keptInOrderFile(*l); });
    };
    // Taken, like the bill and the names below, before XRefreshDishList changes the desk;
    // afterwards there would be nothing to compare with.
    const auto keptBefore = kept();
    const QString partyBefore = desk->m_strLinesBill;
    // The server's rows carry no names: a dish no menu of the tablet knows
    // keeps the name its line showed.
    QHash<QString, QString> shown;
    for (const DishPtr& line : desk->m_DishList)
        if (line && !line->m_strCaipName.isEmpty()) shown.insert(line->m_strCaipID(), line->m_strCaipName);
    if (!NSServer().XRefreshDishList(*desk)) return Reread::Failed;
    // Lines the re-read settled (SendRoad::settleByRows) leave the files. A
    // party whose bill was joined into another is that bill's in its file
    // too: a clear or change settled from the file names the bill it is now.
    const bool joined = !partyBefore.isEmpty() && !desk->m_strLinesBill.isEmpty() &&
                        desk->m_strLinesBill != partyBefore && kept() > 0;
    if (kept() < keptBefore || joined) NSServer::saveSelectDish(desk);
    desk->OrderDish();
    const std::shared_ptr<NSCaipDBClass> db = NSServer::getCaipDB();
    if (!db) return Reread::UnknownDish;
    bool allKnown = true;
    // Neighbouring lines with the same id share one name lookup. Starting from empty strings, a
    // line with an empty id gets an empty name without a lookup.
    QString lastUserId(""), lastUserName(""), lastWaiterId(""), lastWaiterName("");
    for (const DishPtr& line : desk->m_DishList) {
        if (!line) continue;
        // A line ordered before the menu was switched is on another menu.
        const CaipPtr caip = db->GetCaipFromAnyMenu(line->m_strCaipID());
        if (caip && !caip->m_strID.isEmpty()) {
            line->m_strCaipName = caip->m_strName;
            // Units already on the line win, while name, price and the fields below are
            // overwritten from the menu.
            if (line->m_strUnits.isEmpty()) line->m_strUnits = caip->m_strDanw;
            line->m_iPrice = caip->m_iPrice;
            line->m_strZuofID = caip->m_strZuofID;
            line->m_strCost = caip->m_strCost;
            line->m_strMLL = caip->m_strMLL;
        } else {
            allKnown = false;
            if (line->m_strCaipName.isEmpty())
                line->m_strCaipName = shown.value(line->m_strCaipID(), QString(""));
        }
        if (line->m_strUserID != lastUserId) {
            lastUserId = line->m_strUserID;
            lastUserName = db->GetUserNameFromUserID(lastUserId);
        }
        line->m_strUserName = lastUserName;
        if (line->m_strWaiterID != lastWaiterId) {
            lastWaiterId = line->m_strWaiterID;
            lastWaiterName = db->GetUserNameFromUserID(lastWaiterId);
        }
        line->m_strWaiterName = lastWaiterName;
        // A line still pending after the re-read shows no waiter. The cached id is left alone, so
        // the next line can still reuse its name.
        if (SendRoad::isPending(*line)) {
            line->m_strWaiterName = QString("");
            line->m_strWaiterID = QString("");
        }
    }
    return allKnown ? Reread::Done : Reread::UnknownDish;
}
