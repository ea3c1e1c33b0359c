#include "UIDishLViewController.h"

#include "AlertView.h"
#include "Animator.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "ImageView.h"
#include "NSATreeClass.h"
#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "SoldOutList.h"
#include "SoldOutRefresh.h"
#include "NSUserClass.h"
#include "OrderListTags.h"
#include "OrderSender.h"
#include "ResourceImage.h"
#include "ScreenSize.h"
#include "SwitchViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TastesForAll.h"
#include "TextField.h"
#include "TextUtil.h"
#include "TextView.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "UIShowXViewController.h"
#include "ViewProps.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <QPushButton>

using namespace OrderListTags;

namespace {

constexpr const char* kNoLogin = "NO_LOGIN";
const QColor kGrey(100, 100, 100);

QString typeIconName(int type) {
    switch (type) {
    case 0: return QStringLiteral("1-21.png");
    case 1: return QStringLiteral("1-22.png");
    case 3: return QStringLiteral("F2_stLev3.png");
    case 4: return QStringLiteral("1-23.png");
    case 7: return QStringLiteral("2-75.png");
    default: return {};
    }
}

QString stateWord(int state) {
    switch (state) {
    case NSDishClass::kStateNew:
    case NSDishClass::kStateSending: return langText("dishforsend");
    case 1: return langText("dishwait");
    case 3: return langText("dishcomplete");
    case NSDishClass::kStateVoid: return langText("dishvoid");
    default: return QString("");
    }
}

QString interfaceName(int n) { return QStringLiteral("%1-%2.png").arg(NSServer::getInterfaceType()).arg(n); }

QLabel* label(QWidget* parent, const QRect& r, const QString& text, const QColor& colour, Qt::Alignment align,
              int size = 18, const char* name = nullptr) {
    auto* l = new FitLabel(text, parent);
    l->setGeometry(r);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(size);
    l->setFont(f);
    l->setAlignment(align | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    // Inside a table's viewport a label would draw with the Text role.
    l->setForegroundRole(QPalette::WindowText);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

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
    if (ResourceImage::exists(image))
        b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1);}")
                             .arg(NSServer::resourcePath(image)));
    return b;
}

bool isFixedSetMember(const NSDeskClass& desk, const NSDishClass& line) {
    const DishPtr head = desk.headOf(line);
    return head && head->m_bFixedSet;
}

// The tastes text of a row, and the typed name of a custom dish.
QString tastesOf(NSDishClass& line) {
    QString tastes = OrderSender::isPending(line) ? line.GetKouwShulString() : line.m_strKouw;
    const std::shared_ptr<NSCaipDBClass> db = NSServer::getCaipDB();
    const CaipPtr caip = db ? db->GetCaipFromID(line.m_strCaipID()) : CaipPtr();
    const QString typed = line.GetKouwDefine();
    if (caip && caip->m_bCustom && !typed.isEmpty()) {
        const QString first = typed.section(u',', 0, 0);
        line.m_strCaipName = first;
        if (!first.isEmpty()) tastes.remove(first);
        if (tastes.size() > 1 && tastes.startsWith(u',')) tastes.remove(0, 1);
    }
    return tastes;
}

} // namespace

UIDishLViewController::UIDishLViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UIDishLViewController"));
    im_back = new ImageView(this);
    im_back->setObjectName(QStringLiteral("im_back"));
    tableTitle = label(this, {}, QString(), QColor(0x8E, 0x2B, 0x1F), Qt::AlignLeft, 17, "tableTitle");
    m_dishTable = new TableView(this);
    m_dishTable->setObjectName(QStringLiteral("m_dishTable"));
    m_dishTable->setRowHeight(kRowHeight);
    m_dishTable->setSeparatorStyle(TableView::SeparatorStyle::None);
    iv_moneytitle = new ImageView(this);
    iv_moneytitle->setObjectName(QStringLiteral("iv_moneytitle"));
    // Right-aligned: the count and the total keep the same distance from the
    // caption's right end in both layouts.
    lb_moneytitle = label(this, {}, langText("allfensallmoney"), kGrey, Qt::AlignRight, 18, "lb_moneytitle");
    lb_quality = label(this, {}, QString(), QColor(0x8E, 0x2B, 0x1F), Qt::AlignHCenter, 18, "lb_quality");
    lb_money = label(this, {}, QString(), QColor(0x8E, 0x2B, 0x1F), Qt::AlignRight, 18, "lb_money");
    lb_user = label(this, {}, QString(), kGrey, Qt::AlignLeft, 18, "lb_user");
    l_zuot = label(this, {}, QString(), QColor(0xFF, 0xF8, 0xEE), Qt::AlignLeft, 20, "l_zuot");
    l_rens = label(this, {}, QString(), QColor(0xFF, 0xF8, 0xEE), Qt::AlignLeft, 20, "l_rens");

    auto button = [this](const char* name) {
        auto* b = new FitButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    bt_top1 = button("bt_top1");
    bt_top2 = button("bt_top2");
    bt_top3 = button("bt_top3");
    bt_top4 = button("bt_top4");
    bt_trun = button("bt_trun");
    bt_otherFun = button("bt_otherFun");
    bt_del = button("bt_del");
    bt_call = button("bt_call");
    bt_giving = button("bt_giving");
    bt_fwykr = button("bt_fwykr");
    // Its picture shows the waiter mode (showfwykr).
    bt_back = button("bt_back");
    bt_send = button("bt_send");
    bt_desk = button("bt_desk");
    bt_rens = button("bt_rens");
    bt_desk->setFlat(true);
    bt_rens->setFlat(true);
    bt_desk->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
    bt_rens->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
    connect(bt_back, &QPushButton::clicked, this, [this] { backToSelectCaip(); });
    connect(bt_send, &QPushButton::clicked, this, [this] { sendAllDish(); });
    connect(bt_del, &QPushButton::clicked, this, [this] { delDishs(); });
    connect(bt_top1, &QPushButton::clicked, this, [this] { delAllDish(true); });
    connect(bt_top4, &QPushButton::clicked, this, [this] { allDishKouw(); });
    connect(bt_otherFun, &QPushButton::clicked, this, [this] { otherFun(); });
    connect(bt_trun, &QPushButton::clicked, this, [this] { turnDesk(); });
    connect(bt_top2, &QPushButton::clicked, this, [this] { allJiQ(true); });
    connect(bt_top3, &QPushButton::clicked, this, [this] { allJiaoQ(true); });
    connect(bt_giving, &QPushButton::clicked, this, [this] { giving(); });
    connect(bt_call, &QPushButton::clicked, this, [this] { call(); });
    connect(bt_fwykr, &QPushButton::clicked, this, [this] { changefwykr(); });
    connect(bt_rens, &QPushButton::clicked, this, [this] { changeRens(); });
    connect(bt_desk, &QPushButton::clicked, this, [this] { chooseDesk(); });

    m_xTimer.setSingleShot(true);
    connect(&m_xTimer, &QTimer::timeout, this, [this] { clearShow(); });

    m_dishTable->setDataSource(this);
    if (!NSServer::isSend()) {
        // Ordering is off on this tablet: no table, guests or send.
        for (QPointer<QPushButton>* b : {&bt_desk, &bt_rens, &bt_send}) {
            delete b->data();
            *b = nullptr;
        }
        delete l_rens.data();
        delete l_zuot.data();
    }
    QTimer::singleShot(100, this, [this] { showInterface(true); });
    if (s_width > 0) resize(s_width, s_height);
    showInterface(true);
}

UIDishLViewController::~UIDishLViewController() {
    // The table asks its data source while it goes.
    m_dishTable->setDataSource(nullptr);
}

UINumViewController* UIDishLViewController::numViewController() const { return m_num; }
UIShowXViewController* UIDishLViewController::showXViewController() const { return m_showX; }
UISelectViewController* UIDishLViewController::selectViewController() const { return m_select; }

void UIDishLViewController::layoutButtons(bool landscape) {
    // Top row over the list, bottom row under the total.
    const int w = landscape ? 1024 : 768;
    const int titleY = landscape ? 10 : 8;
    const QRect zuot = landscape ? QRect(40, titleY, 220, 36) : QRect(24, titleY, 130, 36);
    const QRect rens = landscape ? QRect(270, titleY, 160, 36) : QRect(160, titleY, 130, 36);
    if (l_zuot) l_zuot->setGeometry(zuot);
    if (l_rens) l_rens->setGeometry(rens);
    if (bt_desk) bt_desk->setGeometry(zuot);
    if (bt_rens) bt_rens->setGeometry(rens);
    lb_user->setGeometry(landscape ? 48 : 30, landscape ? 630 : 881, 300, 37);
    const int topY = landscape ? 12 : 10;
    int x = w - (landscape ? 40 : 20) - 4 * 110;
    for (QPushButton* b : {bt_top1, bt_top2, bt_top3, bt_top4}) {
        b->setGeometry(x, topY, 104, 34);
        x += 110;
    }
    const int y = landscape ? 684 : 934;
    const QList<QPushButton*> row{bt_back, bt_trun, bt_otherFun, bt_del, bt_call, bt_giving, bt_fwykr};
    x = landscape ? 40 : 20;
    const int step = landscape ? 112 : 86;
    for (QPushButton* b : row) {
        b->setGeometry(x, y, step - 8, 44);
        x += step;
    }
    // Portrait: a narrower send button leaves room for the seventh button.
    const int sendWidth = landscape ? 140 : 130;
    if (bt_send) bt_send->setGeometry(w - (landscape ? 40 : 20) - sendWidth, y, sendWidth, 44);
}

void UIDishLViewController::showInterface(bool withImages) {
    const bool landscape = NSServer::getIsHengB();
    im_back->setGeometry(0, 0, landscape ? 1024 : 768, landscape ? 748 : 1004);
    tableTitle->setGeometry(landscape ? QRect(45, 62, 942, 29) : QRect(33, 57, 709, 29));
    m_dishTable->setGeometry(landscape ? QRect(40, 99, 950, 531) : QRect(20, 94, 734, 786));
    iv_moneytitle->setGeometry(landscape ? QRect(42, 630, 945, 37) : QRect(22, 881, 729, 37));
    lb_moneytitle->setGeometry(landscape ? QRect(495, 630, 455, 37) : QRect(372, 881, 376, 37));
    lb_quality->setGeometry(landscape ? QRect(692, 630, 35, 37) : QRect(490, 881, 35, 37));
    lb_money->setGeometry(landscape ? QRect(850, 630, 74, 37) : QRect(648, 881, 74, 37));
    tableTitle->setText(landscape ? langText("dishltitles") : langText("dishltitleh"));
    const QString back = interfaceName(landscape ? 53 : 4);
    if (ResourceImage::exists(back)) im_back->setImage(ResourceImage::load(back));
    if (ResourceImage::exists(interfaceName(55))) iv_moneytitle->setImage(ResourceImage::load(interfaceName(55)));
    layoutButtons(landscape);

    struct B {
        QPushButton* b;
        QString title;
        int image;
    };
    const B buttons[] = {{bt_top1, langText("delalldish"), 37},   {bt_top2, langText("allji"), 37},
                         {bt_top3, langText("alljiao"), 37},      {bt_top4, langText("allkouw"), 37},
                         {bt_trun, langText("selectcaip12"), 16}, {bt_otherFun, langText("otherfun"), 16},
                         {bt_del, langText("deldishs"), 16},      {bt_call, langText("callwaiter"), 16},
                         {bt_giving, langText("giving"), 16},     {bt_fwykr, QString(), 16},
                         {bt_back, langText("contineselect"), ResourceImage::kBackKey},
                         {bt_send, langText("sendlist"), 51}};
    for (const B& b : buttons) {
        if (!b.b) continue;
        if (withImages && ResourceImage::exists(interfaceName(b.image)))
            b.b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1);color:white;"
                                              "font-weight:bold;font-size:18px;}")
                                   .arg(NSServer::resourcePath(interfaceName(b.image))));
        if (!b.title.isNull()) b.b->setText(b.title);
    }
    if (auto* back = qobject_cast<FitButton*>(bt_back))
        back->setLeadingSpace(ResourceImage::backKeyArrowWidth(back->width()));
    showfwykr();
    // Rows are built for the orientation: a new layout rebuilds them all.
    reloadData();
}

bool UIDishLViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (orientation == 3 || orientation == 4) resize(1024, 748);
    else if (orientation == 1 || orientation == 2) resize(768, 1004);
    if (m_num) m_num->shouldAutorotateToInterfaceOrientation(orientation);
    if (m_select) m_select->shouldAutorotateToInterfaceOrientation(orientation);
    lb_moneytitle->setText(langText("allfensallmoney"));
    showInterface(false);
    return true;
}

void UIDishLViewController::didReceiveMemoryWarning() {
    for (QPixmap* p : {&checkI, &levelI1, &levelI2, &levelI3, &levelI4, &levelI6, &tableI1, &tableI2}) *p = QPixmap();
    m_stripeOrientation = -1;
}

void UIDishLViewController::backToSelectCaip() {
    if (isSubViewShow(false)) return;
    if (!m_root) return;
    if (m_isBackToWel) m_root->welDishListBack();
    else m_root->dishlistBackToSelectCaip();
}

void UIDishLViewController::reloadData() { m_dishTable->reloadData(); }

void UIDishLViewController::mouseReleaseEvent(QMouseEvent* e) {
    isSubViewShow(false);
    QWidget::mouseReleaseEvent(e);
}

// ---- header and rows ----

int UIDishLViewController::numberOfSections(TableView&) {
    const DeskPtr desk = NSServer::getNowDesk();
    const auto user = NSServer::getNowUser();
    lb_user->setText(NSServer::isWaiterUser() && !NSServer::isAdminUser(*user) ? user->m_strUserName : QString(""));
    lb_money->setText(TextUtil::fmtNum(desk->GetAllDishPrice()));
    if (!NSServer::getIsShowTitleMoney()) lb_money->setText(QStringLiteral("------"));
    lb_quality->setText(TextUtil::fmtI(desk->m_iCaipCount));
    if (l_zuot) l_zuot->setText(langText("desk") + desk->m_strDeskName);
    if (l_rens) l_rens->setText(langText("rens") + TextUtil::fmtI(desk->m_iClientNum));
    return 1;
}

int UIDishLViewController::numberOfRows(TableView&, int) { return int(NSServer::getNowDesk()->m_DishList.size()); }

void UIDishLViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) {
    cell.setBackgroundColor(Qt::transparent);
}

const QPixmap& UIDishLViewController::cached(QPixmap& slot, const QString& name) {
    if (slot.isNull() && ResourceImage::exists(name)) slot = ResourceImage::load(name);
    return slot;
}

std::unique_ptr<TableViewCell> UIDishLViewController::cellForRow(TableView&, const IndexPath& path) {
    return buildRow(path.row, NSServer::getIsHengB());
}

std::unique_ptr<TableViewCell> UIDishLViewController::buildRow(int r, bool land) {
    auto cell = std::make_unique<TableViewCell>();
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setObjectName(QStringLiteral("row%1").arg(r));
    QWidget* c = cell->contentView();
    if (m_stripeOrientation != int(land)) {
        tableI1 = tableI2 = QPixmap();
        m_stripeOrientation = int(land);
    }
    auto* stripe = new ImageView(cached(r % 2 == 0 ? tableI1 : tableI2, interfaceName(land ? (r % 2 ? 55 : 54)
                                                                                               : (r % 2 ? 28 : 27))),
                                 c);
    stripe->setObjectName(QStringLiteral("stripe"));
    stripe->setGeometry(land ? QRect(5, 2, 942, 37) : QRect(5, 2, 729, 37));
    const DeskPtr desk = NSServer::getNowDesk();
    if (r >= desk->m_DishList.size() || !desk->m_DishList[r]) return cell;
    NSDishClass& line = *desk->m_DishList[r];
    const QString tastes = tastesOf(line);
    const bool pending = OrderSender::isPending(line);
    // An unsent line of a sold-out dish would make the server refuse the send.
    const bool soldOut = pending && SoldOutList::current().isSoldOut(line.m_strCaipID());
    const QColor colour = line.m_iState == NSDishClass::kStateVoid || soldOut ? QColor(Qt::red) : kGrey;

    // The tick stands where the number is: a ticked line shows the tick alone.
    QLabel* number = label(c, {5, 0, 25, 40},
                           line.isGroupMember() ? QStringLiteral("--") : TextUtil::fmtI(r + 1),
                           kGrey, Qt::AlignHCenter, 18, "number");
    if (line.m_bisChoose) {
        number->hide();
        auto* tick = new ImageView(cached(checkI, QStringLiteral("1-24.png")), c);
        tick->setObjectName(QStringLiteral("tick"));
        tick->setGeometry(3, 13, 24, 23);
    }
    const QString iconName = typeIconName(line.m_iType);
    if (!iconName.isEmpty()) {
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
    if (!land) makeType();
    auto* choose = invisibleButton(c, land ? QRect(50, 0, 942, 40) : QRect(50, 0, 729, 40), "chooseButton");
    connect(choose, &QPushButton::clicked, this, [this, r] { chooseCaip(r); });
    if (land) makeType();

    // Columns side by side: each ends where the next begins.
    label(c, land ? QRect(60, 0, 210, 40) : QRect(50, 0, 140, 40), line.m_strCaipName, colour, Qt::AlignLeft,
          19, "name");
    label(c, land ? QRect(270, 0, 235, 40) : QRect(190, 0, 140, 40), tastes, colour, Qt::AlignLeft, 18,
          "tastes");
    const QRect qtyRect = land ? QRect(505, 0, 80, 40) : QRect(330, 0, 67, 40);
    if (line.m_iVarQty != 0 && line.m_iState != NSDishClass::kStateNew && line.m_iState != 0) {
        auto* weigh = invisibleButton(c, qtyRect, "weighButton");
        connect(weigh, &QPushButton::clicked, this, [this, r] { chengZ(r); });
    }
    const QString qty = TextUtil::fmtNum(line.m_fQuantity) + line.m_strUnits;
    label(c, qtyRect, line.m_iVarQty != 0 ? QString::fromUtf8("约") + qty : qty, colour, Qt::AlignRight, 18,
          "quantity");
    const bool market = line.m_strPrice == QLatin1String("0") && line.m_iPrice != 0;
    label(c, land ? QRect(585, 0, 75, 40) : QRect(397, 0, 75, 40),
          market ? QString::fromUtf8("时价") : TextUtil::fmtNum(line.GetPrice()), colour, Qt::AlignRight, 18, "price");

    const QRect actionRect = land ? QRect(855, 6, 51, 29) : QRect(653, 6, 51, 29);
    QPushButton* modify = nullptr;
    if (pending) {
        modify = imageButton(c, actionRect, QStringLiteral("1-43.png"), "modifyButton");
        connect(modify, &QPushButton::clicked, this, [this, r] { modifyCaip(r); });
        label(modify, {0, 0, 51, 29}, langText("modify"), kGrey, Qt::AlignHCenter, 16);
    } else {
        auto* hasten = imageButton(c, actionRect, QStringLiteral("1-43.png"), "hastenButton");
        connect(hasten, &QPushButton::clicked, this, [this, r] { onNote(r); });
        label(c, actionRect, langText("cuicai"), kGrey, Qt::AlignHCenter, 16, "hastenLabel");
    }
    label(c, land ? QRect(663, 0, 55, 40) : QRect(480, 0, 55, 40), soldOut ? langText("yigq2") : stateWord(line.m_iState),
          colour, Qt::AlignRight, 18, "state");
    label(c, land ? QRect(720, 0, 60, 40) : QRect(538, 0, 60, 40), line.m_strWaiterName, colour, Qt::AlignRight, 18,
          "waiter");
    const QStringList parts = line.m_strTime.split(u':');
    // In portrait the time ends where the hasten key begins.
    label(c, land ? QRect(782, 0, 54, 40) : QRect(600, 0, 52, 40),
          parts.size() >= 2 ? parts[0] + u':' + parts[1] : line.m_strTime, colour, Qt::AlignRight, 18, "time");
    QPushButton* del =
        imageButton(c, land ? QRect(910, 6, 28, 28) : QRect(705, 6, 28, 28), QStringLiteral("2-144.png"),
                    "deleteButton");
    connect(del, &QPushButton::clicked, this, [this, r] { delDish(r); });

    if (isFixedSetMember(*desk, line)) {
        delete modify;
        if (!line.m_bisSet) delete del;
    }
    return cell;
}

TableViewDataSource::EditingStyle UIDishLViewController::editingStyleForRow(TableView&, const IndexPath& path) {
    const DeskPtr desk = NSServer::getNowDesk();
    if (path.row < desk->m_DishList.size()) {
        const NSDishClass& line = *desk->m_DishList[path.row];
        if (line.isGroupMember() && isFixedSetMember(*desk, line)) return EditingStyle::None;
    }
    return EditingStyle::Delete;
}

void UIDishLViewController::commitEditing(TableView&, EditingStyle style, const IndexPath& path) {
    if (style != EditingStyle::Delete) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (path.row < 0 || path.row >= desk->m_DishList.size()) return;
    // The swipe is its own confirmation: the other ticked lines go along.
    desk->m_DishList[path.row]->m_bisChoose = true;
    delDishs(QString::fromLatin1(kNoAlert));
}

// ---- row operations ----

void UIDishLViewController::chooseCaip(int row) {
    if (isSubViewShow(false)) return;
    m_lineRow = row;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    desk->m_DishList[row]->m_bisChoose = !desk->m_DishList[row]->m_bisChoose;
    reloadData();
}

void UIDishLViewController::changeQC(int row) {
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    NSDishClass& line = *desk->m_DishList[row];
    if (line.m_iState != NSDishClass::kStateNew || refuseUnconfirmed(line)) return;
    if (line.m_iType == 0) line.m_iType = 1;
    else if (line.m_iType == 1) line.m_iType = 4;
    else if (line.m_iType == 4) line.m_iType = 0;
    reloadData();
    NSServer::saveSelectDish();
}

void UIDishLViewController::addCaipQ(int row) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    NSDishClass& line = *desk->m_DishList[row];
    if (line.m_iState != NSDishClass::kStateNew || refuseUnconfirmed(line)) return;
    line.m_fQuantity += 1.0f;
    reloadData();
    NSServer::saveSelectDish();
}

void UIDishLViewController::delCaipQ(int row) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    NSDishClass& line = *desk->m_DishList[row];
    if (line.m_iState != NSDishClass::kStateNew || line.m_fQuantity - 1.0f <= 0.0f || refuseUnconfirmed(line)) return;
    line.m_fQuantity -= 1.0f;
    reloadData();
    NSServer::saveSelectDish();
}

void UIDishLViewController::sendOneDish(int row) {
    if (!isSubViewShow(false)) onSendCaip(QString(), row);
}

void UIDishLViewController::chengZ(int row) {
    if (isSubViewShow(false)) return;
    if (!NSServer::isWaiterUser()) {
        showAlert(langText("tishi"), langText("dishl59"), langText("onok"), {}, kAlertNotice);
        return;
    }
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    const NSDishClass& line = *desk->m_DishList[row];
    openNumDlg(weighTag(row), TextUtil::fmtNum(line.m_fQuantity),
               TextUtil::formatArgs(langText("dishl23"), line.m_strCaipName));
}

void UIDishLViewController::showCaipX(int t) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (t < 0 || t >= desk->m_DishList.size()) return;
    NSDishClass& line = *desk->m_DishList[t];
    const QString tastes = tastesOf(line);
    double y = double(t) * kRowHeight - m_dishTable->contentOffset().y() + m_dishTable->geometry().y() - 219;
    const bool up = y >= 0;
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
    ViewProps::setAlpha(m_showX, 0.0);
    m_showX->show();
    m_showX->raise();
    Animator::animate(QString::fromLatin1(kAnimShowX), 300, {Animator::alpha(m_showX, 1.0)});
    m_xTimer.start(3000);
}

void UIDishLViewController::clearShow() {
    m_xTimer.stop();
    if (!m_showX) return;
    QPointer<UIShowXViewController> pop = m_showX;
    Animator::animate(QString::fromLatin1(kAnimShowXBack), 300, {Animator::alpha(pop, 0.0)}, this,
                      [this, pop](const QString&, bool) {
                          if (!pop) return;
                          if (m_showX == pop) m_showX = nullptr;
                          pop->hide();
                          pop->deleteLater();
                      });
}

// ---- dialogs ----

void UIDishLViewController::showAlert(const QString& title, const QString& message, const QString& cancel,
                                      const QStringList& others, int tag) {
    auto* alert = new AlertView(title, message, this, cancel, others, window());
    alert->setTag(tag);
    alert->show();
}

void UIDishLViewController::openSelectDlg(std::shared_ptr<NSATreeClass> tree, int tag, const QString& title,
                                          bool multi) {
    if (m_select && m_select->isEnabled()) fadeOutSelect();
    auto* dlg = new UISelectViewController(this);
    dlg->setObjectName(QStringLiteral("selectViewController"));
    dlg->setUpViewController(this);
    dlg->setM_tree(std::move(tree));
    dlg->setM_tag(tag);
    dlg->setM_bmulti(multi);
    dlg->loadView();
    dlg->m_title()->setText(title);
    // One still fading out is removed by its own animation's end.
    m_select = dlg;
    ViewProps::setAlpha(dlg, 0.0);
    dlg->show();
    dlg->raise();
    Animator::animate(QString(), 300, {Animator::alpha(dlg, 1.0)});
}

void UIDishLViewController::openNumDlg(int tag, const QString& text, const QString& title) {
    if (m_num && m_num->isEnabled()) NumDlgCancel();
    auto* num = new UINumViewController(this);
    num->setObjectName(QStringLiteral("numViewController"));
    num->setUpViewController(this);
    num->setM_tag(tag);
    num->setM_strNum(text);
    num->setS_title(title);
    switch (tag) {
    case kNumGuests:
    case kNumJoinGuests: num->setLimits(NumberLimits::Kind::Count); break;
    case kNumBillTotal: num->setLimits(NumberLimits::Kind::Money); break;
    default: num->setLimits(NumberLimits::Kind::Quantity); break; // returns, weighing
    }
    m_num = num;
    num->setGeometry((width() - UINumViewController::kWidth) / 2, (height() - UINumViewController::kHeight) / 2,
                     UINumViewController::kWidth, UINumViewController::kHeight);
    ViewProps::setAlpha(num, 0.0);
    num->show();
    num->raise();
    Animator::animate(QString(), 300, {Animator::alpha(num, 1.0)});
}

void UIDishLViewController::fadeOutSelect() {
    if (!m_select || !m_select->isEnabled()) return; // already closing
    QPointer<UISelectViewController> dlg = m_select;
    dlg->setEnabled(false); // a closing dialog answers no more
    Animator::animate(QString::fromLatin1(kAnimSelectBack), 300, {Animator::alpha(dlg, 0.0)}, this,
                      [this, dlg](const QString&, bool) {
                          if (!dlg) return;
                          if (m_select == dlg) m_select = nullptr;
                          dlg->hide();
                          dlg->deleteLater();
                      });
}

void UIDishLViewController::SelectDlgCancel() {
    m_allKouws.reset();
    fadeOutSelect();
}

void UIDishLViewController::NumDlgCancel() {
    if (!m_num || !m_num->isEnabled()) return;
    QPointer<UINumViewController> num = m_num;
    num->setEnabled(false);
    Animator::animate(QString::fromLatin1(kAnimKeypadBack), 300, {Animator::alpha(num, 0.0)}, this,
                      [this, num](const QString&, bool) {
                          if (!num) return;
                          if (m_num == num) m_num = nullptr;
                          num->hide();
                          num->deleteLater();
                      });
}

void UIDishLViewController::SelectDlgOk() {
    if (!m_select || !m_select->isEnabled()) return;
    const int entry = m_select->m_pos();
    switch (m_select->m_tag()) {
    case kSelectTastesForAll: applyTastesForAll(); break;
    case kSelectHastenNotice: hastenWithNotice(entry); break;
    case kSelectReturnReason: returnWithReason(entry); break;
    case kSelectGiftReason: giveWithReason(entry); break;
    case kSelectDiscount: discountChosen(entry); break;
    case kSelectJoinTable: joinTableChosen(entry); break;
    case kSelectWaiter: waiterChosen(entry); break;
    default: break; // not this screen's list: it stays open
    }
}

void UIDishLViewController::NumDlgOk() {
    if (!m_num || !m_num->isEnabled()) return;
    const int tag = m_num->m_tag();
    const QString text = m_num->m_strNum();
    switch (tag) {
    case kNumGuests: {
        const int count = TextUtil::intValue(text);
        if (count <= 0) {
            showAlert(langText("tishi"), langText("dishl46"), langText("onok"), {}, kAlertHoldAll);
            return;
        }
        setGuests(count);
        return;
    }
    case kNumReturnQuantity: returnQuantity(text); return;
    case kNumBillTotal: setBillTotal(text); return;
    case kNumJoinGuests: joinWithGuests(text); return;
    default: break;
    }
    if (tag % 100 != kWeighSuffix) return;
    const int row = tag / kWeighRowFactor;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return;
    const DishPtr& line = desk->m_DishList[row];
    if (line->m_iState == NSDishClass::kStateNew || line->m_iState == 0) return;
    const float v = TextUtil::floatValue(text);
    auto copy = std::make_shared<NSDishClass>();
    copy->CopyDish(line);
    copy->m_fQuantity = v;
    copy->m_parentpos = row;
    m_buffertuiCai = copy;
    if (v < 0.0f) {
        showAlert(langText("lost"), langText("dishl47"), langText("onok"), {}, kAlertNotice);
        return;
    }
    showAlert(langText("isok"), TextUtil::formatArgs(langText("dishl48"), line->m_strCaipName, text),
              langText("cancel"), {langText("onok")}, kAlertWeighConfirm);
    NumDlgCancel();
}

void UIDishLViewController::alertView(QWidget* alert, int buttonIndex) {
    NSServer::setCanR(true);
    // The opening panel lends its fields: they come back before it goes.
    if (alert && ViewProps::tag(alert) == kAlertOpenPanel) reclaimOpenPanelFields();
    // A typed discount amount applies before the print panel's button acts;
    // cancel sends nothing more.
    if (alert && ViewProps::tag(alert) == kAlertPrintPanel && tf_zhek) {
        const bool typedAmount = TextField::editingField() == tf_zhek;
        tf_zhek->resign();
        if (buttonIndex > 0 && typedAmount) textFieldDidEndEditing(tf_zhek);
    }
    if (!alert || buttonIndex == 0) return;
    const bool first = buttonIndex == 1;
    switch (ViewProps::tag(alert)) {
    case kAlertDeleteAll:
        if (first) delAllDish(false);
        break;
    case kAlertHoldAll:
        if (first) allJiaoQ();
        break;
    case kAlertServeAll:
        if (first) allJiQ();
        break;
    case kAlertDeleteOne:
        if (first) deleteOneConfirmed();
        break;
    case kAlertDeleteTicked:
        if (first) delDishs(QString::fromLatin1(kNoAlert));
        break;
    case kAlertSendConfirm:
        if (first) onSendCaip(QString::fromLatin1(kNoLogin), m_sendIndex);
        break;
    case kAlertPrintPanel:
        if (buttonIndex == 1) chooseRebate();
        else if (buttonIndex == 2) printStatement();
        else if (buttonIndex == 3) printGuestBill();
        break;
    case kAlertOtherFunctions:
        if (buttonIndex >= kMenuRestoreDeleted && buttonIndex <= kMenuReservations) otherFunction(buttonIndex);
        break;
    case kAlertWeighConfirm:
        if (first) confirmWeighing();
        break;
    case kAlertPaste:
        if (first) pasteDeskDishs(false);
        break;
    case kAlertJoinConfirm:
        if (first) joinConfirmed();
        break;
    case kAlertOpenPanel:
        if (buttonIndex == 1) openPanelWaiters();
        else if (buttonIndex == 2) openPanelConfirmed();
        break;
    case kAlertPriceWarning:
        if (first) onSendCaip(QString(), -1);
        break;
    default: break;
    }
}

void UIDishLViewController::confirmWeighing() {
    if (!m_buffertuiCai) return;
    const DeskPtr desk = NSServer::getNowDesk();
    const DishPtr weighed = m_buffertuiCai;
    if (!NSServer().XModifyDishQty(*weighed, *desk, TextUtil::fmtNum(weighed->m_fQuantity))) return;
    const int row = weighed->m_parentpos;
    if (row >= 0 && row < desk->m_DishList.size()) {
        desk->m_DishList[row]->m_fQuantity = weighed->m_fQuantity;
        desk->m_DishList[row]->m_iVarQty = 0;
    }
    reloadData();
}

// ---- the other-functions menu ----

void UIDishLViewController::otherFun() {
    const int deleted = int(NSServer::getRubbishs()->size());
    const QStringList entries{TextUtil::formatArgs(langText("dishl11"), deleted),
                              langText("dishl12"),
                              langText("dishl13"),
                              langText("dishl53"),
                              langText("cleandesk"),
                              langText("print"),
                              langText("adddesk"),
                              langText("dishl60"),
                              langText("trundesk"),
                              langText("dishl61"),
                              langText("dishl63"),
                              langText("dishl64")};
    showAlert(TextUtil::formatArgs(langText("dishl9"), deleted), QString(""), langText("cancel"), entries,
              kAlertOtherFunctions);
    NSServer::setCanR(false);
}

void UIDishLViewController::willPresentAlertView(QWidget* view) {
    if (view && ViewProps::tag(view) == kAlertOpenPanel) {
        fillOpenPanel(view);
        return;
    }
    if (view && ViewProps::tag(view) == kAlertPrintPanel) {
        fillPrintPanel(view);
        return;
    }
    auto* alert = qobject_cast<AlertView*>(view);
    if (!alert || alert->tag() != kAlertOtherFunctions) return;
    // Twelve entries in one column would crowd a landscape screen: two
    // columns of six, the cancel button across the foot.
    QWidget* panel = alert->panel();
    QPushButton* cancel = alert->buttonAtIndex(0);
    if (!panel || !cancel) return;
    constexpr int kColumn = 250, kRow = 48, kRows = 6, kMargin = 16;
    int top = 18;
    for (QLabel* l : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (l->text().isEmpty()) continue;
        const int h = std::max(l->heightForWidth(2 * kColumn - 2 * kMargin), l->sizeHint().height());
        l->setGeometry(kMargin, top, 2 * kColumn - 2 * kMargin, h);
        top += h + 6;
    }
    top += 8;
    for (int i = 1; i <= 12; ++i) {
        QPushButton* b = alert->buttonAtIndex(i);
        if (!b) continue;
        const int column = (i - 1) / kRows, row = (i - 1) % kRows;
        b->setGeometry(column * kColumn, top + row * kRow, kColumn, kRow);
        if (column == 0) b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton{border-right:1px solid #d3d3d8;}"));
    }
    cancel->setGeometry(0, top + kRows * kRow, 2 * kColumn, kRow);
    const QSize size(2 * kColumn, top + (kRows + 1) * kRow);
    panel->setGeometry(QRect(QPoint((alert->width() - size.width()) / 2, (alert->height() - size.height()) / 2), size));
}

void UIDishLViewController::otherFunction(int entry) {
    switch (entry) {
    case kMenuRestoreDeleted: restoreDeleted(); break;
    case kMenuCopy: copyDeskDishs(); break;
    case kMenuPaste: pasteDeskDishs(true); break;
    case kMenuOfflineTables:
        if (m_root) m_root->chooseOutDesk();
        break;
    case kMenuClearTable: clearDesk(); break;
    case kMenuPrint: print(); break;
    case kMenuJoinTable: addDeskXiaoF(); break;
    case kMenuSoldOut: showSoldOut(); break;
    case kMenuChangeTable: turnDesk(); break;
    case kMenuTableDetails: changeDeskTitle(false); break;
    case kMenuReports:
        if (m_root) m_root->showWebSearch();
        break;
    case kMenuReservations:
        if (m_root) m_root->showYudingChoose();
        break;
    default: break;
    }
}

void UIDishLViewController::restoreDeleted() {
    const DeskPtr desk = NSServer::getNowDesk();
    const auto deleted = NSServer::getRubbishs();
    desk->m_DishList.append(*deleted);
    deleted->clear();
    // A restored set and its components point at their new places.
    desk->RenumberParentPos();
    reloadData();
    NSServer::saveSelectDish();
}

void UIDishLViewController::showSoldOut() {
    if (!SoldOutRefresh::now()) return; // the exchange has told the user
    if (m_root) m_root->showSellOutList();
}

void UIDishLViewController::turnDesk() {
    if (m_root) m_root->trunDesk();
}

void UIDishLViewController::openPanelWaiters() {
    const auto db = NSServer::getCaipDB();
    if (!db) return;
    openSelectDlg(db->m_users, kSelectWaiter, langText("dishl62"), false);
}


// ---- tastes for every new line ----

void UIDishLViewController::allDishKouw() {
    if (isSubViewShow(false)) return;
    const auto db = NSServer::getCaipDB();
    if (!db || !db->m_kouws) return;
    QList<DishPtr> fresh;
    for (const DishPtr& l : NSServer::getNowDesk()->m_DishList)
        if (l && l->isEditable()) fresh << l;
    m_allKouws = TastesForAll::markCommon(*db->m_kouws, fresh);
    openSelectDlg(db->m_kouws, kSelectTastesForAll, langText("dishl51"), true);
}

void UIDishLViewController::applyTastesForAll() {
    if (!m_select) return;
    const auto db = NSServer::getCaipDB();
    const std::shared_ptr<NSATreeClass> tree = m_select->m_tree();
    const QString typed = m_select->m_writeText();
    const QStringList common = m_allKouws.value_or(QStringList());
    const QStringList marked = tree ? TastesForAll::marked(*tree) : QStringList();
    QStringList left;
    for (const DishPtr& l : NSServer::getNowDesk()->m_DishList) {
        if (!l || l->m_iState != NSDishClass::kStateNew) continue;
        if (!l->isEditable()) {
            left << l->m_strCaipName;
            continue;
        }
        const QString freeWords = TastesForAll::apply(*l, common, marked, typed);
        if (db) db->m_strSpec = freeWords;
    }
    reloadData();
    NSServer::saveSelectDish();
    SelectDlgCancel();
    tellUnconfirmed(left);
}

// ---- modifying and deleting unsent lines ----

void UIDishLViewController::modifyCaip(int row) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size() || !desk->m_DishList[row]) return;
    if (isFixedSetMember(*desk, *desk->m_DishList[row])) {
        showAlert(langText("tishi"), QString::fromUtf8("固定套餐无法修改，请重新点选"), langText("onok"), {},
                  kAlertNotice);
        return;
    }
    if (refuseUnconfirmed(*desk->m_DishList[row])) return;
    if (m_root) m_root->modifyCaip(desk->m_DishList[row]);
}

void UIDishLViewController::delDish(int row) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size() || !desk->m_DishList[row]) return;
    m_lineRow = row;
    const NSDishClass& line = *desk->m_DishList[row];
    if (line.isGroupMember() && isFixedSetMember(*desk, line)) {
        showAlert(langText("tishi"), QString::fromUtf8("固定套餐内的菜无法单独删除"), langText("onok"), {},
                  kAlertNotice);
        return;
    }
    if (line.m_iState == NSDishClass::kStateNew) {
        showAlert(langText("isok"), TextUtil::formatArgs(langText("dishl8"), line.m_strCaipName), langText("cancel"),
                  {langText("onok")}, kAlertDeleteOne);
        return;
    }
    startReturn();
}

void UIDishLViewController::deleteOneConfirmed() {
    const DeskPtr desk = NSServer::getNowDesk();
    desk->clearAllChoose();
    if (m_lineRow >= 0 && m_lineRow < desk->m_DishList.size()) desk->m_DishList[m_lineRow]->m_bisChoose = true;
    delDishs(QString::fromLatin1(kNoAlert));
    reloadData();
    NSServer::saveSelectDish();
}

void UIDishLViewController::delDishs(const QString& marker) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    int ticked = 0, unsent = 0, firstTicked = -1;
    for (int i = 0; i < desk->m_DishList.size(); ++i) {
        const DishPtr& l = desk->m_DishList[i];
        if (!l || !l->m_bisChoose) continue;
        ++ticked;
        if (firstTicked < 0) firstTicked = i;
        if (l->m_iState == NSDishClass::kStateNew) ++unsent;
    }
    if (ticked == 0) return;
    if (unsent == 0) {
        // Only sent lines: they are returned, never deleted.
        m_lineRow = firstTicked;
        startReturn();
        return;
    }
    if (marker != QLatin1String(kNoAlert)) {
        showAlert(langText("isok"), langText("dishl7"), langText("cancel"), {langText("onok")}, kAlertDeleteTicked);
        return;
    }
    deleteTicked();
}

void UIDishLViewController::deleteTicked() {
    NSServer::getRubbishs()->clear();
    QList<DishPtr>& lines = NSServer::getNowDesk()->m_DishList;
    // A removed set takes its unsent components along, ticked or not.
    int set = -1;
    for (int i = 0; i < lines.size();) {
        const DishPtr l = lines[i];
        const bool goes = l && l->m_iState == NSDishClass::kStateNew &&
                          (l->m_bisChoose || (set >= 0 && l->m_parentpos == set));
        if (!goes) {
            ++i;
            continue;
        }
        lines.removeAt(i);
        if (l->isGroupHead()) set = l->m_parentpos;
        else if (!l->m_bisExp) set = -1;
    }
    NSServer::getNowDesk()->RenumberParentPos();
    reloadData();
    NSServer::saveSelectDish();
}

void UIDishLViewController::delAllDish(bool ask) {
    if (isSubViewShow(false)) return;
    if (ask) {
        showAlert(langText("isok"), langText("dishl14"), langText("cancel"), {langText("onok")}, kAlertDeleteAll);
        return;
    }
    NSServer::getRubbishs()->clear();
    QList<DishPtr>& lines = NSServer::getNowDesk()->m_DishList;
    while (!lines.isEmpty() && lines.last() && lines.last()->m_iState == NSDishClass::kStateNew) lines.removeLast();
    reloadData();
    NSServer::saveSelectDish();
}

void UIDishLViewController::startReturn() {
    if (!NSServer::isWaiterUser()) {
        if (m_root) m_root->login(this, kLoginReturn);
        return;
    }
    // A waiter is logged in already; the local administrator is refused here too.
    loginBack(kLoginReturn, true);
}

// ---- sending ----

bool UIDishLViewController::isSubViewShow(bool testOnly) {
    if (m_root) {
        if (m_root->loginViewController()) {
            if (!testOnly) m_root->loginBack();
            return true;
        }
        if (m_root->selectViewController()) {
            if (!testOnly) m_root->SelectDlgCancel();
            return true;
        }
        if (m_root->numViewController()) {
            if (!testOnly) m_root->NumDlgCancel();
            return true;
        }
    }
    if (m_select) {
        if (!testOnly) SelectDlgCancel();
        return true;
    }
    if (m_num) {
        if (!testOnly) NumDlgCancel();
        return true;
    }
    if (m_showX) {
        if (!testOnly) clearShow();
        return true;
    }
    return false;
}

void UIDishLViewController::sendAllDish() {
    if (isSubViewShow(false)) return;
    if (OrderSender::needsPriceWarning(*NSServer::getNowDesk())) {
        showAlert(langText("tishi"), QString::fromUtf8("有时价菜未填写价格您确定要下单吗?"), langText("cancel"),
                  {langText("onok")}, kAlertPriceWarning);
        return;
    }
    onSendCaip(QString(), -1);
}

bool UIDishLViewController::onSendCaip(const QString& marker, int index) {
    if (index <= -2) return false;
    DeskPtr desk = NSServer::getNowDesk();
    m_sendIndex = index;
    if (marker != QLatin1String(kNoLogin)) {
        const OrderSender::Counts c = OrderSender::count(*desk);
        if (c.pending == 0) {
            if (updateMenu()) reloadData();
            if (m_root) m_root->showMessage(langText("sendno4"));
            return false;
        }
        if (refusesSend(*desk)) return false;
        if (!NSServer::isWaiterUser()) {
            if (m_root) m_root->login(this, kLoginSend);
            return false;
        }
        if (!desk->m_strDeskID.isEmpty()) {
            const QString message = c.ticked >= 1 ? TextUtil::formatArgs(langText("dishl24"), c.ticked)
                                                  : TextUtil::formatArgs(langText("dishl25"), c.pending);
            showAlert(langText("isok"), message, langText("cancel"), {langText("onok")}, kAlertSendConfirm);
            return false;
        }
    }
    if (desk->m_strDeskID.isEmpty()) {
        // The root resumes this send once a server table is current.
        if (m_root) m_root->chooseDeskForSend(m_sendIndex);
        return false;
    }
    // The list may have changed while the login or the question was open.
    if (refusesSend(*desk)) return false;
    NSUserClass& user = *NSServer::getNowUser();
    QList<DishPtr> numbered;
    OrderSender::mark(desk, m_sendIndex, user, &numbered);
    const OrderSender::Outcome outcome = OrderSender::transmit(desk, user, numbered);
    applySendOutcome(int(outcome));
    return outcome == OrderSender::Outcome::Sent;
}

bool UIDishLViewController::refusesSend(const NSDeskClass& desk) {
    QString why;
    if (const QStringList soldOut = OrderSender::soldOut(desk, m_sendIndex); !soldOut.isEmpty()) {
        // The server would refuse the whole send for them: they are marked
        // in the list, and every line stays.
        why = TextUtil::formatArgs(langText("sendno1"), soldOut.join(QString::fromUtf8("、")));
    } else if (!OrderSender::sendsSomething(desk, m_sendIndex)) {
        why = langText("sendno2");
    } else if (NSTcpPacket::isExchangeRunning()) {
        // The exchange would be refused without a word.
        why = langText("sendno3");
    } else {
        return false;
    }
    reloadData();
    showAlert(langText("tishi"), why, langText("onok"), {}, kAlertNotice);
    return true;
}

void UIDishLViewController::applySendOutcome(int o) {
    using Outcome = OrderSender::Outcome;
    const Outcome outcome = Outcome(o);
    switch (outcome) {
    case Outcome::Sent:
        if (NSServer::isSendClose()) {
            auto fresh = std::make_shared<NSDeskClass>();
            NSServer::setNowDesk(fresh);
            NSServer::getOutDesk()->append(fresh);
        }
        reloadData();
        break;
    case Outcome::OrderFailed:
        // The exchange has shown why (no connection, or the server's reason);
        // a dish the server has run out of meanwhile gets its mark from the
        // new list, and the next press names it before anything is sent.
        SoldOutRefresh::request();
        reloadData();
        break;
    case Outcome::ReturnsFailed: reloadData(); break;
    case Outcome::UnknownDish:
        showAlert(langText("tishi"), langText("dishl49"), langText("onok"), {}, kAlertNotice);
        [[fallthrough]];
    case Outcome::RereadFailed:
        reloadData();
        showAlert(langText("tishi"), langText("dishl26"), langText("onok"), {}, kAlertNotice);
        break;
    }
}

void UIDishLViewController::loginBack(int loginType, bool success) {
    if (loginBackForTable(loginType, success)) return;
    if (!success) return;
    if (loginType == kLoginGift) {
        giving(QString::fromLatin1(kGiftLogined));
        return;
    }
    if (loginType != kLoginSend && loginType != kLoginReturn) return;
    const auto user = NSServer::getNowUser();
    if (NSServer::isAdminUser(*user)) {
        // The panel's local administrator neither sends nor returns.
        user->m_strUserDesc = QString("");
        user->m_strUserName = QString("");
        showAlert(langText("tishi"), langText("dishl27"), langText("onok"), {}, kAlertNotice);
        return;
    }
    if (loginType == kLoginSend) onSendCaip(QString::fromLatin1(kNoLogin), m_sendIndex);
    else delDishLogined();
}

bool UIDishLViewController::updateMenu() {
    const OrderSender::Reread r = OrderSender::updateMenu(NSServer::getNowDesk());
    if (r == OrderSender::Reread::UnknownDish)
        showAlert(langText("tishi"), langText("dishl49"), langText("onok"), {}, kAlertNotice);
    return r == OrderSender::Reread::Done;
}

// ---- returns and gifts ----

namespace {

// The add-ons of a line: lines that hang on it without being a set themselves.
bool isAddOnOf(const NSDishClass& addOn, const NSDishClass& line) {
    return &addOn != &line && addOn.m_bAddOn && !addOn.m_bisSet && addOn.m_parentpos == line.m_parentpos;
}

bool isSent(const NSDishClass& line) { return !OrderSender::isPending(line); }

// Ticked unsent lines take no part in a return: only the sent ones count.
int tickedSent(const NSDeskClass& desk) {
    return int(std::count_if(desk.m_DishList.cbegin(), desk.m_DishList.cend(),
                             [](const DishPtr& d) { return d && d->m_bisChoose && isSent(*d); }));
}

// A return line for `line`: a copy, numbered when it goes out, by the
// waiter who returns it (OrderSender::sendReturns).
DishPtr returnOf(const NSDishClass& line) {
    DishPtr r = NSDishClass::initWithDish(line);
    r->m_iState = NSDishClass::kStateSending;
    r->m_struid = QStringLiteral("-1");
    r->m_strUserID = QString("");
    return r;
}

// Copies of the add-ons of `line` returning the same share of them as
// `returned` takes of the line, for the same reason.
void appendReturnedAddOns(QList<DishPtr>& out, const QList<DishPtr>& lines, const NSDishClass& line,
                          float returned, const QString& reason) {
    if (line.m_bisExp || line.m_fQuantity == 0.0f) return;
    for (const DishPtr& a : lines) {
        if (!a || !isAddOnOf(*a, line)) continue;
        const QString uid = a->m_struid;
        DishPtr copy = returnOf(*a);
        copy->m_fQuantity = a->m_fQuantity * (returned / line.m_fQuantity);
        copy->m_strRemark = reason;
        if (!uid.isEmpty()) copy->m_struid = uid;
        out << copy;
    }
}

} // namespace

void UIDishLViewController::openReasons(const QString& type, int tag, const QString& title) {
    auto tree = std::make_shared<NSATreeClass>();
    const std::shared_ptr<NSCaipDBClass> db = NSServer::getCaipDB();
    if (db && db->m_Tuidyy) {
        const NSATreeClass& reasons = *db->m_Tuidyy;
        for (int i = 0; i < reasons.m_length; ++i) {
            const QString code = reasons.m_code.value(i), kind = reasons.m_state.value(i);
            if (code.isEmpty()) continue;
            if (kind.isEmpty() || kind == type) tree->AddItem(code, reasons.m_name.value(i), QString(""));
        }
    }
    openSelectDlg(std::move(tree), tag, title, false);
}

void UIDishLViewController::delDishLogined() {
    // A return that went without a confirmation goes again first, under its
    // number; the waiter then sees the table as the server has it.
    if (resendUnconfirmedReturns()) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (m_lineRow < 0 || m_lineRow >= desk->m_DishList.size() || !desk->m_DishList[m_lineRow]) return;
    const DishPtr& line = desk->m_DishList[m_lineRow];
    if (line->m_iState == 0) {
        // A held line goes back whole, with its own remark, without asking.
        m_buffertuiCai = NSDishClass::initWithDish(line);
        m_buffertuiCai->m_iState = NSDishClass::kStateNew;
        m_buffertuiCai->m_fQuantity = -line->m_fQuantity;
        tuiCai();
        return;
    }
    const int ticked = tickedSent(*desk);
    const QString title = ticked < 2 ? TextUtil::formatArgs(langText("dishl4"), line->m_strCaipName,
                                                            double(line->m_fQuantity))
                                     : TextUtil::formatArgs(langText("dishl3"), ticked);
    openReasons(QString::fromLatin1(kReasonReturn), kSelectReturnReason, title);
}

void UIDishLViewController::returnWithReason(int entry) {
    if (entry <= 0) return; // nothing chosen yet: the list stays open
    const DeskPtr desk = NSServer::getNowDesk();
    const QString code = m_select && m_select->m_tree() ? m_select->m_tree()->m_code.value(entry) : QString();
    SelectDlgCancel();
    if (tickedSent(*desk) >= 2) {
        tuiCais(code);
        return;
    }
    if (m_lineRow < 0 || m_lineRow >= desk->m_DishList.size() || !desk->m_DishList[m_lineRow]) return;
    const DishPtr& line = desk->m_DishList[m_lineRow];
    m_buffertuiCai = NSDishClass::initWithDish(line);
    m_buffertuiCai->m_iState = NSDishClass::kStateNew;
    m_buffertuiCai->m_strRemark = code;
    openNumDlg(kNumReturnQuantity, TextUtil::fmtNum(line->m_fQuantity),
               TextUtil::formatArgs(langText("dishl40"), line->m_strCaipName, double(line->m_fQuantity)));
}

void UIDishLViewController::returnQuantity(const QString& text) {
    const DeskPtr desk = NSServer::getNowDesk();
    if (!m_buffertuiCai || m_lineRow < 0 || m_lineRow >= desk->m_DishList.size()) return;
    const NSDishClass& line = *desk->m_DishList[m_lineRow];
    const float q = TextUtil::floatValue(text);
    m_buffertuiCai->m_fQuantity = -q;
    const bool accepted = line.m_fQuantity - q >= 0.0f && q > 0.0f &&
                          double(desk->GetDelDishQty(*m_buffertuiCai)) - double(q) >= -0.000001;
    if (!accepted) {
        showAlert(langText("tishi"), langText("dishl45"), langText("onok"), {}, kAlertNotice);
        return;
    }
    NumDlgCancel();
    tuiCai();
}

void UIDishLViewController::tuiCai() {
    if (!m_buffertuiCai) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (m_lineRow < 0 || m_lineRow >= desk->m_DishList.size()) return;
    const DishPtr returned = m_buffertuiCai;
    returned->m_iState = NSDishClass::kStateSending;
    returned->m_struid = QStringLiteral("-1");
    returned->m_strUserID = QString("");
    const DishPtr line = desk->m_DishList[m_lineRow];
    QList<DishPtr> lines{returned};
    appendReturnedAddOns(lines, desk->m_DishList, *line, returned->m_fQuantity, returned->m_strRemark);
    // Unsent lines stay, and so does every return still waiting for its confirmation.
    for (const DishPtr& l : desk->m_DishList)
        if (l && l->m_iState == NSDishClass::kStateNew && (l->m_parentpos != line->m_parentpos || l->m_fQuantity < 0.0f))
            lines << l;
    sendReturn(std::move(lines));
}

void UIDishLViewController::tuiCais(const QString& code) {
    const DeskPtr desk = NSServer::getNowDesk();
    QList<DishPtr> lines;
    QList<const NSDishClass*> returnedAddOns;
    for (const DishPtr& t : desk->m_DishList) {
        if (!t) continue;
        if (!t->m_bisChoose || !isSent(*t)) {
            // Unsent lines stay as they are, ticked or not: the server never had them.
            if (t->m_iState == NSDishClass::kStateNew) lines << t;
            continue;
        }
        if (std::find(returnedAddOns.cbegin(), returnedAddOns.cend(), t.get()) != returnedAddOns.cend())
            continue; // returned with its dish already
        DishPtr r = returnOf(*t);
        r->m_strRemark = code;
        r->m_fQuantity = -t->m_fQuantity;
        if (!r->m_bisExp) {
            for (const DishPtr& a : desk->m_DishList)
                if (a && isAddOnOf(*a, *t)) returnedAddOns << a.get();
            appendReturnedAddOns(lines, desk->m_DishList, *t, r->m_fQuantity, code);
        }
        lines << r;
    }
    sendReturn(std::move(lines));
}

bool UIDishLViewController::sendReturn(QList<DishPtr> lines) {
    const DeskPtr desk = NSServer::getNowDesk();
    const QList<DishPtr> kept = desk->m_DishList;
    desk->m_DishList = std::move(lines);
    const bool booked = OrderSender::sendReturns(desk, *NSServer::getNowUser());
    // Read back whatever the reply said: the table as the server has it shows
    // what was booked. A return without its acknowledgement stays on the list,
    // pending under its number, and goes again with the next send or return.
    const bool reread = updateMenu();
    if (!reread) {
        // Without the server's table the list stays as it was, with the
        // returns pending beside it, booked or not: the server takes a
        // return again under its number as the one it holds.
        QList<DishPtr> list = kept;
        for (const DishPtr& l : desk->m_DishList)
            if (l && !list.contains(l)) list << l;
        for (const DishPtr& l : list)
            if (l && l->m_iState == NSDishClass::kStateSending) l->m_iState = NSDishClass::kStateNew;
        desk->m_DishList = list;
    }
    reloadData();
    NSServer::saveSelectDish();
    return booked && reread;
}

bool UIDishLViewController::resendUnconfirmedReturns() {
    const DeskPtr desk = NSServer::getNowDesk();
    const bool waiting = std::any_of(desk->m_DishList.cbegin(), desk->m_DishList.cend(), [](const DishPtr& l) {
        return l && l->m_fQuantity < 0.0f && l->isUnconfirmed();
    });
    if (!waiting) return false;
    QList<DishPtr> unsent;
    for (const DishPtr& l : desk->m_DishList)
        if (l && OrderSender::isPending(*l)) unsent << l;
    const bool confirmed = sendReturn(unsent);
    showAlert(langText("tishi"), confirmed ? langText("returnsagain") : langText("returnswait"), langText("onok"), {},
              kAlertNotice);
    return true;
}

void UIDishLViewController::giving(const QString& marker) {
    const bool reasoned = marker == QLatin1String(kGiftReasoned);
    if (!reasoned) {
        if (isSubViewShow(false)) return;
        if (marker != QLatin1String(kGiftLogined) && !NSServer::isWaiterUser()) {
            if (m_root) m_root->login(this, kLoginGift);
            return;
        }
        openReasons(QString::fromLatin1(kReasonGift), kSelectGiftReason, langText("dishl5"));
        return;
    }
    const QString code =
        m_select && m_select->m_tree() ? m_select->m_tree()->m_code.value(m_select->m_pos()) : QString();
    const DeskPtr desk = NSServer::getNowDesk();
    const QString waiter = NSServer::getNowUser()->m_strUserID;
    // The exchanges re-read nothing, so the list stays as it is meanwhile.
    const QList<DishPtr> lines = desk->m_DishList;
    int given = 0;
    bool failed = false;
    for (const DishPtr& l : lines) {
        if (!l || !l->m_bisChoose || OrderSender::isPending(*l) || l->m_iState == 0 || l->m_fQuantity <= 0.0f)
            continue;
        NSTcpPacket gift(QStringLiteral("rebatedish"), l->m_strXfmxID, code);
        if (!gift.SetCustom(waiter, desk->m_strDeskID, desk->m_strConsumeID) ||
            !gift.addElement(QStringLiteral("qty"), TextUtil::fmtNum(l->m_fQuantity)) || !gift.sendPacketForNone(true)) {
            failed = true; // the exchange told why; the lines given so far stay given
            break;
        }
        ++given;
    }
    updateMenu();
    reloadData();
    NSServer::saveSelectDish();
    if (failed) return;
    showAlert(langText("tishi"), given > 0 ? langText("dishl6") : langText("givingnone"), langText("onok"), {}, kAlertNotice);
}

void UIDishLViewController::giveWithReason(int entry) {
    if (entry <= 0) return; // nothing chosen yet: the list stays open
    giving(QString::fromLatin1(kGiftReasoned));
    SelectDlgCancel();
}

// ---- hastening, serving and holding ----

void UIDishLViewController::onNote(int row) {
    if (isSubViewShow(false)) return;
    if (!NSServer::isWaiterUser()) {
        showAlert(langText("tishi"), langText("dishl59"), langText("onok"), {}, kAlertNotice);
        return;
    }
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size() || !desk->m_DishList[row]) return;
    const NSDishClass& line = *desk->m_DishList[row];
    if (line.m_iState == NSDishClass::kStateNew || line.m_fQuantity <= 0.0f) return;
    m_lineRow = row;
    auto tree = std::make_shared<NSATreeClass>();
    const std::shared_ptr<NSCaipDBClass> db = NSServer::getCaipDB();
    if (db && db->m_Tuidyy) {
        const NSATreeClass& reasons = *db->m_Tuidyy;
        for (int i = 0; i < reasons.m_length; ++i)
            if (!reasons.m_code.value(i).isEmpty() && reasons.m_state.value(i) == QLatin1String(kReasonHasten))
                tree->AddItem(reasons.m_code.value(i), reasons.m_name.value(i), QString(""));
    }
    if (tree->m_length <= 1) {
        const std::pair<const char*, QString> notices[] = {
            {kHastenServed, langText("dishl28")}, {"9", langText("dishl29")},        {"5", langText("dishl30")},
            {"6", langText("dishl31")},           {kHastenHurry, langText("dishl32")}, {kHastenHurry, langText("dishl33")},
            {kHastenHurry, langText("dishl34")},  {kHastenHurry, langText("dishl35")}};
        for (const auto& [code, text] : notices) tree->AddItem(QString::fromLatin1(code), text, QString(""));
    }
    openSelectDlg(std::move(tree), kSelectHastenNotice,
                  TextUtil::formatArgs(langText("dishl36"), desk->m_strDeskName, line.m_strCaipName), false);
}

void UIDishLViewController::hastenWithNotice(int entry) {
    if (entry <= 0) return; // nothing chosen yet: the list stays open
    const DeskPtr desk = NSServer::getNowDesk();
    if (!m_select || !m_select->m_tree() || m_lineRow < 0 || m_lineRow >= desk->m_DishList.size()) {
        SelectDlgCancel();
        return;
    }
    const DishPtr line = desk->m_DishList[m_lineRow];
    const QString code = m_select->m_tree()->m_code.value(entry), text = m_select->m_tree()->m_name.value(entry);
    if (!desk->HasDishRemain(*line) ||
        !NSServer().XHastenDish(*line, NSServer::getNowUser()->m_strUserID, code, text)) {
        SelectDlgCancel();
        return;
    }
    const QString message = code == QLatin1String(kHastenHurry)
                                ? TextUtil::formatArgs(langText("dishl37"), desk->m_strDeskName, text)
                                : TextUtil::formatArgs(langText("dishl38"), desk->m_strDeskName, text);
    updateMenu();
    reloadData();
    SelectDlgCancel();
    showAlert(langText("dishl39"), message, langText("onok"), {}, kAlertNotice);
}

void UIDishLViewController::huacai() {
    const DeskPtr desk = NSServer::getNowDesk();
    const QString waiter = NSServer::getNowUser()->m_strUserID;
    const QList<DishPtr> lines = desk->m_DishList;
    for (const DishPtr& l : lines)
        if (l && l->m_bisChoose && !OrderSender::isPending(*l) && l->m_iState != 0 && l->m_fQuantity > 0.0f)
            NSServer().XHastenDish(*l, waiter, QString::fromLatin1(kHastenServed), QString::fromUtf8("划菜"));
    updateMenu();
    reloadData();
}

void UIDishLViewController::allJiQ(bool ask) {
    if (!ask) {
        allJiQ();
        return;
    }
    if (isSubViewShow(false)) return;
    showAlert(langText("isok"), langText("dishl15"), langText("cancel"), {langText("onok")}, kAlertServeAll);
}

void UIDishLViewController::allJiaoQ(bool ask) {
    if (!ask) {
        allJiaoQ();
        return;
    }
    if (isSubViewShow(false)) return;
    showAlert(langText("isok"), langText("dishl16"), langText("cancel"), {langText("onok")}, kAlertHoldAll);
}

void UIDishLViewController::allJiQ() { setAllServingTypes(0); }
void UIDishLViewController::allJiaoQ() { setAllServingTypes(1); }

void UIDishLViewController::setAllServingTypes(int type) {
    QStringList left;
    for (const DishPtr& l : NSServer::getNowDesk()->m_DishList) {
        if (!l || l->m_iState != NSDishClass::kStateNew || l->m_fQuantity <= 0.0f) continue;
        if (l->isEditable())
            l->m_iType = type;
        else
            left << l->m_strCaipName;
    }
    reloadData();
    NSServer::saveSelectDish();
    tellUnconfirmed(left);
}

bool UIDishLViewController::refuseUnconfirmed(const NSDishClass& line) {
    if (!line.isUnconfirmed()) return false;
    tellUnconfirmed({line.m_strCaipName});
    return true;
}

void UIDishLViewController::tellUnconfirmed(QStringList names) {
    names.removeDuplicates();
    if (names.isEmpty()) return;
    showAlert(langText("tishi"), TextUtil::formatArgs(langText("unconfirmed"), names.join(QString::fromUtf8("、"))),
              langText("onok"), {}, kAlertNotice);
}
