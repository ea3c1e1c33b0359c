// The order list's rows: the header above and below, one row per line in
// each orientation, the row controls (tick, serving type, a portion more or
// less, the dish pop-up), the swipe away, and weighing a sent line.

#include "UIDishLViewController.h"

#include "Animator.h"
#include "FitButton.h"
#include "ImageView.h"
#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "OrderListTags.h"
#include "OrderListViews.h"
#include "OrderSender.h"
#include "ReservationLines.h"
#include "ResourceImage.h"
#include "SendRoad.h"
#include "SoldOutList.h"
#include "TableOrder.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextUtil.h"
#include "UIShowXViewController.h"
#include "ViewProps.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace OrderListTags;
using namespace OrderListViews;

namespace {

// Unsent and sending lines share one word, as neither is confirmed yet. A state without a case
// gives an empty text, so the column stays blank.
QString stateWord(int state) {
    switch (state) {
    case NSDishClass::kStateNew:
    case NSDishClass::kStateSending: return langText("dishforsend");
    // Held for later: the kitchen waits until the line is asked for.
    case 0:
        return langText("dishhold");
    case 1: return langText("dishwait");
    case 3: return langText("dishcomplete");
    case NSDishClass::kStateVoid: return langText("dishvoid");
    default: return QString("");
    }
}

// A click area without any look of its own. The parent widget owns it, so it goes away with its
// row, and NoFocus keeps a tap from taking the keyboard focus.
QPushButton* invisibleButton(QWidget* parent, const QRect& r, const char* name) {
    auto* b = new FitButton(parent);
    b->setGeometry(r);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QPushButton* imageButton(QWidget* parent, const QRect& r, const QString& image, const char* name) {
    auto* b = invisibleButton(parent, r, name);
    // If the picture is missing, the button keeps its transparent style and still takes clicks.
    if (ResourceImage::exists(image))
        b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1);}")
                             .arg(NSServer::resourcePath(image)));
    return b;
}

// The tastes text of a row, and the typed name of a custom dish.
QString tastesOf(NSDishClass& line) {
    // A pending line's text is put together from its taste marks through the menu lookup; any
    // other line shows the text stored in m_strKouw.
    QString tastes = SendRoad::isPending(line) ? line.GetKouwShulString(*NSServer::getMenuLookup()) : line.m_strKouw;
    const std::shared_ptr<NSCaipDBClass> db = NSServer::getCaipDB();
    const CaipPtr caip = db ? db->GetCaipFromID(line.m_strCaipID()) : CaipPtr();
    const QString typed = line.GetKouwDefine(*NSServer::getMenuLookup());
    // For a custom dish the first typed word is the dish's name. Typed "Soup,hot" with tastes
    // "Soup,hot,mild" gives the name "Soup"; removing it leaves ",hot,mild", and dropping the
    // leading comma leaves "hot,mild". The name is written into the line itself, so callers must
    // run this before they show m_strCaipName.
    if (caip && caip->m_bCustom && !typed.isEmpty()) {
        const QString first = typed.section(u',', 0, 0);
        line.m_strCaipName = first;
        if (!first.isEmpty()) tastes.remove(first);
        if (tastes.size() > 1 && tastes.startsWith(u',')) tastes.remove(0, 1);
    }
    return tastes;
}

} // namespace

// ---- header and rows ----

int UIDishLViewController::numberOfSections(TableView&) {
    // The header labels are filled as a side effect of the table asking for its sections; the
    // answer itself is fixed at one.
    const DeskPtr desk = NSServer::getNowDesk();
    const auto user = NSServer::getNowUser();
    // The name is shown for a waiter who is not an administrator; for anyone else the label is
    // emptied, so no earlier name stays behind.
    lb_user->setText(NSServer::isWaiterUser() && !NSServer::isAdminUser(*user) ? user->m_strUserName : QString(""));
    lb_money->setText(desk->GetAllDishPrice().text());
    // Overwrites the sum just set, so the total stays hidden when the setting turns money off.
    if (!NSServer::getIsShowTitleMoney()) lb_money->setText(QStringLiteral("------"));
    lb_quality->setText(TextUtil::fmtI(desk->m_iCaipCount));
    if (l_zuot) l_zuot->setText(langText("desk") + desk->m_strDeskName);
    if (l_rens) l_rens->setText(langText("rens") + TextUtil::fmtI(desk->m_iClientNum));
    return 1;
}

// Null entries are counted too, which keeps row numbers equal to list positions; buildRow gives
// such a row its stripe alone.
int UIDishLViewController::numberOfRows(TableView&, int) { return int(NSServer::getNowDesk()->m_DishList.size()); }

void UIDishLViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) {
    cell.setBackgroundColor(Qt::transparent);
}

// Loads a picture at its first use and keeps it in the slot. Once the slot is filled the name is
// no longer looked at, so one slot must serve one picture only. A missing picture leaves the slot
// null and is looked for again next time.
const QPixmap& UIDishLViewController::cached(QPixmap& slot, const QString& name) {
    if (slot.isNull() && ResourceImage::exists(name)) slot = ResourceImage::load(name);
    return slot;
}

std::unique_ptr<TableViewCell> UIDishLViewController::cellForRow(TableView&, const IndexPath& path) {
    return buildRow(path.row, NSServer::getIsHengB());
}

// Builds a row from scratch. Numbers follow the list position and group members show "--", so a
// dish, two members and another dish read 1, --, --, 4. The click handlers capture the row and not
// the line, which is why each row operation looks its line up again.
std::unique_ptr<TableViewCell> UIDishLViewController::buildRow(int r, bool land) {
    auto cell = std::make_unique<TableViewCell>();
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setObjectName(QStringLiteral("row%1").arg(r));
    QWidget* c = cell->contentView();
    // The stripes differ between landscape and portrait, and cached would go on returning the old
    // ones. Both slots are emptied when the orientation changes; the tick and type icons serve
    // both orientations and stay.
    if (m_stripeOrientation != int(land)) {
        tableI1 = tableI2 = QPixmap();
        m_stripeOrientation = int(land);
    }
    // Even rows use tableI1 and odd rows tableI2. In portrait, row 0 takes image 27 and row 1
    // image 28; in landscape they take 54 and 55.
    auto* stripe = new ImageView(cached(r % 2 == 0 ? tableI1 : tableI2, interfaceName(land ? (r % 2 ? 55 : 54)
                                                                                               : (r % 2 ? 28 : 27))),
                                 c);
    stripe->setObjectName(QStringLiteral("stripe"));
    stripe->setGeometry(land ? QRect(5, 2, 942, 37) : QRect(5, 2, 729, 37));
    const DeskPtr desk = NSServer::getNowDesk();
    if (r >= desk->m_DishList.size() || !desk->m_DishList[r]) return cell;
    NSDishClass& line = *desk->m_DishList[r];
    // Must come before the name label is made, because tastesOf may change the name of a custom
    // dish.
    const QString tastes = tastesOf(line);
    const bool pending = SendRoad::isPending(line);
    // An unsent line of a sold-out dish would make the server refuse the send.
    const bool soldOut = pending && NSServer::getSoldOut().isSoldOut(line.m_strCaipID());
    const QColor colour = line.m_iState == NSDishClass::kStateVoid || soldOut ? QColor(Qt::red) : kGrey;

    // The tick stands where the number is: a ticked line shows the tick alone.
    QLabel* number = label(c, columnRect(Column::Number, land),
                           line.isGroupMember() ? QStringLiteral("--") : TextUtil::fmtI(r + 1), kGrey,
                           Qt::AlignHCenter, 18, "number");
    if (line.m_bisChoose) {
        number->hide();
        auto* tick = new ImageView(cached(checkI, QStringLiteral("1-24.png")), c);
        tick->setObjectName(QStringLiteral("tick"));
        tick->setGeometry(3, 13, 24, 23);
    }
    const QString iconName = ReservationLines::typeIconName(line.m_iType);
    if (!iconName.isEmpty()) {
        // Each type listed here has its own slot and all others share levelI6. A further type with
        // an icon of its own needs its own slot, or it would show whichever picture filled levelI6
        // first.
        QPixmap* slot = line.m_iType == 0   ? &levelI1
                        : line.m_iType == 1 ? &levelI2
                        : line.m_iType == 3 ? &levelI3
                        : line.m_iType == 4 ? &levelI4
                                            : &levelI6;
        auto* icon = new ImageView(cached(*slot, iconName), c);
        icon->setObjectName(QStringLiteral("type"));
        icon->setProperty("imageName", iconName);
        icon->setGeometry(land ? QRect(30, 10, 24, 24) : QRect(26, 10, 24, 24));
    }
    auto makeType = [&] {
        auto* b = invisibleButton(c, land ? QRect(0, 0, 55, 40) : QRect(0, 0, 50, 40), "typeButton");
        connect(b, &QPushButton::clicked, this, [this, r] { changeQC(r); });
    };
    // The order of creation decides who gets a tap, since a later sibling lies on top. In
    // landscape the type button spans 0 to 55 and the choose button starts at 50, so the type
    // button is made last to win the shared strip. In portrait it ends at 50 and nothing overlaps.
    if (!land) makeType();
    auto* choose = invisibleButton(c, land ? QRect(50, 0, 942, 40) : QRect(50, 0, 729, 40), "chooseButton");
    connect(choose, &QPushButton::clicked, this, [this, r] { chooseCaip(r); });
    if (land) makeType();

    label(c, columnRect(Column::Name, land), line.m_strCaipName, colour, Qt::AlignLeft, 19, "name");
    label(c, columnRect(Column::Tastes, land), tastes, colour, Qt::AlignLeft, 18, "tastes");
    const QRect qtyRect = columnRect(Column::Quantity, land);
    // Weighing is offered for a variable quantity once the line is neither new nor held;
    // weighEntered checks the same two states again.
    if (line.m_iVarQty != 0 && line.m_iState != NSDishClass::kStateNew && line.m_iState != 0) {
        auto* weigh = invisibleButton(c, qtyRect, "weighButton");
        connect(weigh, &QPushButton::clicked, this, [this, r] { chengZ(r); });
    }
    const QString qty = TextUtil::fmtNum(line.m_fQuantity) + line.m_strUnits;
    // A variable quantity gets a prefix meaning "about", because the amount may still change on
    // the scales.
    label(c, qtyRect, line.m_iVarQty != 0 ? QString::fromUtf8("约") + qty : qty, colour, Qt::AlignRight, 18,
          "quantity");
    label(c, columnRect(Column::Price, land), line.awaitsPrice() ? QString::fromUtf8("时价") : line.GetPrice().text(), colour,
          Qt::AlignRight, 18, "price");

    const QRect actionRect = land ? QRect(855, 6, 51, 29) : QRect(653, 6, 51, 29);
    // A line returned whole has nothing left to hasten or return: no keys.
    const bool spent = TableOrder::isSpent(line);
    // Kept in a variable, and left null for a line that is not pending, so that the fixed set rule
    // at the end can take the key away again.
    QPushButton* modify = nullptr;
    if (pending) {
        modify = imageButton(c, actionRect, QStringLiteral("1-43.png"), "modifyButton");
        connect(modify, &QPushButton::clicked, this, [this, r] { modifyCaip(r); });
        // The label is a child of the button, so deleting the button removes its word too. The
        // hasten label below belongs to the cell instead.
        label(modify, {0, 0, 51, 29}, langText("modify"), kGrey, Qt::AlignHCenter, 16);
    } else if (!spent) {
        auto* hasten = imageButton(c, actionRect, QStringLiteral("1-43.png"), "hastenButton");
        connect(hasten, &QPushButton::clicked, this, [this, r] { onNote(r); });
        label(c, actionRect, langText("cuicai"), kGrey, Qt::AlignHCenter, 16, "hastenLabel");
    }
    // A longer word ("Sold out") may run on into an empty waiter's column.
    const bool room = soldOut && line.m_strWaiterName.isEmpty();
    label(c,
          room ? columnRect(Column::State, land).united(columnRect(Column::Waiter, land))
               : columnRect(Column::State, land),
          soldOut ? langText("yigq2") : stateWord(line.m_iState), colour,
          room ? Qt::AlignLeft : Qt::AlignRight, 18, "state");
    label(c, columnRect(Column::Waiter, land), line.m_strWaiterName, colour, Qt::AlignRight, 18, "waiter");
    // Drops the seconds: "18:05:33" becomes "18:05". A text without a colon is shown as it stands.
    const QStringList parts = line.m_strTime.split(u':');
    label(c, columnRect(Column::Time, land), parts.size() >= 2 ? parts[0] + u':' + parts[1] : line.m_strTime,
          colour, Qt::AlignRight, 18, "time");
    QPushButton* del = nullptr;
    if (!spent) {
        del = imageButton(c, land ? QRect(910, 6, 28, 28) : QRect(705, 6, 28, 28), QStringLiteral("2-144.png"),
                          "deleteButton");
        connect(del, &QPushButton::clicked, this, [this, r] { delDish(r); });
    }

    // Mirrors what modifyCaip and delDish refuse: no line of a fixed set can be modified, and only
    // the set's own line keeps its delete key. Either pointer may be null here, which delete
    // accepts.
    if (isFixedSetMember(*desk, line)) {
        delete modify;
        if (!line.m_bisSet) delete del;
    }
    return cell;
}

// Withholds the swipe from the rows that have no delete key: dishes inside a fixed set and lines
// returned whole.
TableViewDataSource::EditingStyle UIDishLViewController::editingStyleForRow(TableView&, const IndexPath& path) {
    const DeskPtr desk = NSServer::getNowDesk();
    if (path.row < desk->m_DishList.size()) {
        const NSDishClass& line = *desk->m_DishList[path.row];
        if (line.isGroupMember() && isFixedSetMember(*desk, line)) return EditingStyle::None;
        if (TableOrder::isSpent(line)) return EditingStyle::None;
    }
    return EditingStyle::Delete;
}

void UIDishLViewController::commitEditing(TableView&, EditingStyle style, const IndexPath& path) {
    if (style != EditingStyle::Delete) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (path.row < 0 || path.row >= desk->m_DishList.size()) return;
    // The swipe is its own confirmation: the other ticked lines go along.
    desk->m_DishList[path.row]->m_bisChoose = true;
    // The marker skips only the deletion question. If no ticked line is new, delDishs still starts
    // a return instead.
    delDishs(QString::fromLatin1(kNoAlert));
}

// ---- row operations ----

void UIDishLViewController::chooseCaip(int row) {
    if (isSubViewShow(false)) return;
    // Set before the range check, so it may hold a row that does not exist; the methods that use
    // it check the range themselves.
    m_lineRow = row;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    desk->m_DishList[row]->m_bisChoose = !desk->m_DishList[row]->m_bisChoose;
    reloadData();
}

void UIDishLViewController::changeQC(int row) {
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    const DishPtr line = desk->m_DishList[row];
    // The state is tested first because refuseUnconfirmed shows a notice: a tap on a sent line is
    // ignored silently, while an unconfirmed new line gets the explanation.
    if (line->m_iState != NSDishClass::kStateNew || refuseUnconfirmed(*line)) return;
    NSServer::nowOrder().cycleServingType(line);
    reloadData();
    NSServer::saveSelectDish();
}

void UIDishLViewController::addCaipQ(int row) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    const DishPtr line = desk->m_DishList[row];
    if (line->m_iState != NSDishClass::kStateNew || refuseUnconfirmed(*line)) return;
    // When no portion could be added nothing has changed, so the redraw and the save are skipped.
    if (!NSServer::nowOrder().addPortion(line)) return;
    reloadData();
    NSServer::saveSelectDish();
}

void UIDishLViewController::delCaipQ(int row) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    const DishPtr line = desk->m_DishList[row];
    // The last portion cannot be taken away here: 1 less 1 leaves 0 and stops, while 1.5 leaves
    // 0.5 and goes on. Removing the line altogether is left to delDish.
    if (line->m_iState != NSDishClass::kStateNew || line->m_fQuantity - 1.0f <= 0.0f ||
        refuseUnconfirmed(*line))
        return;
    if (!NSServer::nowOrder().removePortion(line)) return;
    reloadData();
    NSServer::saveSelectDish();
}

void UIDishLViewController::sendOneDish(int row) {
    if (!isSubViewShow(false)) onSendCaip(QString(), row);
}

void UIDishLViewController::chengZ(int row) {
    if (isSubViewShow(false)) return;
    if (stopsGuest(AccessRules::WaiterAct::Weigh)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    const NSDishClass& line = *desk->m_DishList[row];
    // The row travels inside the dialog's tag, so the answer can be matched to its line without
    // using m_lineRow.
    openNumDlg(weighTag(row), TextUtil::fmtNum(line.m_fQuantity),
               TextUtil::formatArgs(langText("dishl23"), line.m_strCaipName));
}

void UIDishLViewController::showCaipX(int t) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (t < 0 || t >= desk->m_DishList.size()) return;
    NSDishClass& line = *desk->m_DishList[t];
    const QString tastes = tastesOf(line);
    // This is the top edge the 219 high pop-up would have if it ended at the row's top, with the
    // scroll offset taken into account. A row top at 300 gives 81, so it fits above and is placed
    // at 101. A row top at 100 gives -119, so it opens downwards at 120.
    double y = double(t) * kRowHeight - m_dishTable->contentOffset().y() + m_dishTable->geometry().y() - 219;
    const bool up = y >= 0;
    // An open pop-up is reused and moved to the new row, so there is one at a time.
    if (!m_showX) {
        auto* pop = new UIShowXViewController(this);
        pop->setObjectName(QStringLiteral("showXViewController"));
        pop->setGeometry(0, 0, 357, 219);
        pop->setLastViewController(this);
        m_showX = pop;
    }
    m_showX->setUpDowm(up);
    y = up ? y + 20 : y + 219 + 20;
    if (line.m_strWaiterName.isNull()) line.m_strWaiterName = QString("");
    if (line.m_strUserName.isNull()) line.m_strUserName = QString("");
    m_showX->setGeometry(NSServer::getIsHengB() ? 400 : 200, int(y), 357, 219);
    m_showX->setMessage(TextUtil::formatArgs(langText("dishl22"), line.m_strCaipName, line.m_strWaiterName,
                                             line.m_strUserName, line.m_strTime, tastes));
    // Made fully transparent before it is shown, so the fade starts from nothing without a flash.
    ViewProps::setAlpha(m_showX, 0.0);
    m_showX->show();
    m_showX->raise();
    Animator::animate(QString::fromLatin1(kAnimShowX), 300, {Animator::alpha(m_showX, 1.0)});
    // Starting a running timer begins its three seconds anew, so opening another row's details
    // keeps the pop-up on screen longer.
    m_xTimer.start(3000);
}

void UIDishLViewController::clearShow() {
    m_xTimer.stop();
    if (!m_showX) return;
    // The guarded pointer turns null if the pop-up is destroyed while the fade is running, and the
    // callback then does nothing.
    QPointer<UIShowXViewController> pop = m_showX;
    Animator::animate(QString::fromLatin1(kAnimShowXBack), 300, {Animator::alpha(pop, 0.0)}, this,
                      [this, pop](const QString&, bool) {
                          if (!pop) return;
                          // Cleared only if it still names the pop-up that faded, so a newer one
                          // keeps its pointer.
                          if (m_showX == pop) m_showX = nullptr;
                          pop->hide();
                          pop->deleteLater();
                      });
}

void UIDishLViewController::weighEntered(int row, const QString& text) {
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    const DishPtr& line = desk->m_DishList[row];
    if (line->m_iState == NSDishClass::kStateNew || line->m_iState == 0) return;
    const float v = TextUtil::floatValue(text);
    // The new weight goes into a copy. The listed line keeps its old quantity until the server has
    // accepted the change in confirmWeighing.
    auto copy = std::make_shared<NSDishClass>();
    copy->CopyDish(line);
    copy->m_fQuantity = v;
    m_weighed = copy;
    m_weighedRow = row;
    // A negative weight gets a notice and leaves the number dialog open for another try; zero is
    // let through to the question.
    if (v < 0.0f) {
        showAlert(langText("lost"), langText("dishl47"), langText("onok"), {}, kAlertNotice);
        return;
    }
    showAlert(langText("isok"), TextUtil::formatArgs(langText("dishl48"), line->m_strCaipName, text),
              langText("cancel"), {langText("onok")}, kAlertWeighConfirm);
    NumDlgCancel();
}

void UIDishLViewController::confirmWeighing() {
    if (!m_weighed) return;
    const DeskPtr desk = NSServer::getNowDesk();
    // Holds its own reference, so the weighed copy outlives any change to m_weighed during the
    // exchange.
    const DishPtr weighed = m_weighed;
    bool refused = false;
    if (!NSServer().XModifyDishQty(*weighed, *desk, TextUtil::fmtNum(weighed->m_fQuantity), &refused)) {
        // The line changed under the list (returned or weighed on another
        // tablet): the server said why, the list shows the table as it is.
        if (refused) {
            updateMenu();
            reloadData();
        }
        return;
    }
    // Only after the server's consent is the weight laid on the listed line. The row is checked
    // again, since the list may have become shorter while the question was open.
    const int row = m_weighedRow;
    if (row >= 0 && row < desk->m_DishList.size())
        NSServer::nowOrder().weighed(desk->m_DishList[row], weighed->m_fQuantity);
    reloadData();
}
