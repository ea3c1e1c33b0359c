// The order list's screen: its views, their layout in each orientation and
// the back button. The rest of the screen lives beside this file, one concern
// each: Rows (the list and its row controls, weighing), Dialogs (the
// screen's own dialogs, their dispatchers and the other-functions menu),
// Send, LineOps (tastes for all, modifying, deleting, serving and holding),
// Returns (returns and gifts) and Table (table operations).

#include "UIDishLViewController.h"

#include "FitButton.h"
#include "ImageView.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "OrderListTags.h"
#include "OrderListViews.h"
#include "ResourceImage.h"
#include "ScreenSize.h"
#include "SwitchViewController.h"
#include "TableView.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "UIShowXViewController.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace OrderListTags;
using namespace OrderListViews;

namespace {

// The captions over the list, each over its column of the rows: the
// language text holds them in column order, parted by two or more blanks.
void layoutColumnCaptions(QLabel* title, const QWidget* rows, const QString& captions, bool landscape) {
    qDeleteAll(title->findChildren<QLabel*>(Qt::FindDirectChildrenOnly));
    static const QRegularExpression parting(QStringLiteral("\\s{2,}"));
    const QStringList words = captions.trimmed().split(parting);
    const int dx = rows->mapTo(title->parentWidget(), QPoint(0, 0)).x() - title->x();
    int i = 0;
    for (Column c : kColumns) {
        if (i >= words.size()) break;
        const QRect r = columnRect(c, landscape);
        label(title, QRect(r.x() + dx, 0, r.width(), title->height()), words[i],
              title->palette().color(QPalette::WindowText), columnAlign(c), 17,
              QStringLiteral("caption%1").arg(i).toLatin1().constData())
            ->show();
        ++i;
    }
}

// The caption around the count and the total: the language text holds its
// parts parted by two or more blanks, the first before the count, the last
// before the total, any between after the count.
void showTotalsCaption(QLabel* beforeCount, QLabel* afterCount, QLabel* beforeTotal) {
    // The texts part them with no-break spaces.
    static const QRegularExpression parting(QStringLiteral("\\s{2,}"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QStringList parts = langText("allfensallmoney").trimmed().split(parting, Qt::SkipEmptyParts);
    beforeTotal->setText(parts.value(parts.size() - 1));
    beforeCount->setText(parts.size() > 1 ? parts.first() : QString());
    afterCount->setText(parts.size() > 2 ? parts.mid(1, parts.size() - 2).join(QLatin1Char(' ')) : QString());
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
    lb_counttitle = label(this, {}, QString(), kGrey, Qt::AlignRight, 18, "lb_counttitle");
    lb_countunit = label(this, {}, QString(), kGrey, Qt::AlignLeft, 18, "lb_countunit");
    lb_moneytitle = label(this, {}, QString(), kGrey, Qt::AlignRight, 18, "lb_moneytitle");
    showTotalsCaption(lb_counttitle, lb_countunit, lb_moneytitle);
    lb_quality = label(this, {}, QString(), QColor(0x8E, 0x2B, 0x1F), Qt::AlignHCenter, 18, "lb_quality");
    lb_money = label(this, {}, QString(), QColor(0x8E, 0x2B, 0x1F), Qt::AlignLeft, 18, "lb_money");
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
    m_amountTimer.setSingleShot(true);
    connect(&m_amountTimer, &QTimer::timeout, this, [this] { discountAmountTyped(); });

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
        // Portrait leaves the buttons only a narrow gap, so their titles keep their size.
        b->setGeometry(x, y, step - (landscape ? 8 : 4), 44);
        // "Change table" stands on two lines rather than small or cut.
        if (auto* fit = qobject_cast<FitButton*>(b)) fit->setMaxLines(2);
        x += step;
    }
    // Portrait: a narrower send button leaves room for the seventh button.
    const int sendWidth = landscape ? 140 : 130;
    if (bt_send) bt_send->setGeometry(w - (landscape ? 40 : 20) - sendWidth, y, sendWidth, 44);
}

void UIDishLViewController::showInterface(bool withImages) {
    const bool landscape = NSServer::getIsHengB();
    im_back->setGeometry(0, 0, landscape ? 1024 : 768, landscape ? 748 : 1004);
    // The captions stand over the rows' columns: the title spans the list.
    tableTitle->setGeometry(landscape ? QRect(40, 62, 950, 29) : QRect(20, 57, 734, 29));
    m_dishTable->setGeometry(landscape ? QRect(40, 99, 950, 531) : QRect(20, 94, 734, 786));
    iv_moneytitle->setGeometry(landscape ? QRect(42, 630, 945, 37) : QRect(22, 881, 729, 37));
    // The caption and the count stand further left than the tablet's
    // frames, so the total has room for every amount a bill holds. Each part
    // of the caption ends (or starts) where its number's frame starts (or
    // ends): no part leans on the width of a blank.
    const QRect count = landscape ? QRect(622, 630, 35, 37) : QRect(400, 881, 35, 37);
    const QRect total = landscape ? QRect(780, 630, 205, 37) : QRect(558, 881, 190, 37);
    const int captionLeft = landscape ? 425 : 282;
    const int unitWidth = 40;
    lb_quality->setGeometry(count);
    lb_money->setGeometry(total);
    lb_counttitle->setGeometry(captionLeft, count.y(), count.left() - captionLeft, count.height());
    lb_countunit->setGeometry(count.right() + 1, count.y(), unitWidth, count.height());
    lb_moneytitle->setGeometry(count.right() + 1 + unitWidth, total.y(), total.left() - count.right() - 1 - unitWidth,
                               total.height());
    layoutColumnCaptions(tableTitle, m_dishTable->viewport(),
                         landscape ? langText("dishltitles") : langText("dishltitleh"), landscape);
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
    showTotalsCaption(lb_counttitle, lb_countunit, lb_moneytitle);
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
