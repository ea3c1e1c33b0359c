/*
 * Opens, stacks, animates and closes the application's screens as children of one root widget,
 * keeping each in its own member. An opening method builds the screen, configures it, sizes it
 * from s_width and s_height, stores it and then shows it. takeOut only hides a screen, so it can
 * come back with its state, while release gives it up. Where an animation must end in clean-up,
 * its name travels to animationFinish, which does the hiding or releasing. The menu, desk, user
 * and sold-out data come from NSServer, and held screens are told to redraw when that data
 * changes.
 */
#include "SwitchViewController.h"

#include "PartyLines.h"
#include "ReservationImport.h"
#include "TableJobs.h"

#include "AccessRules.h"
#include "AlertView.h"
#include "BillDiscount.h"
#include "AnimationNames.h"
#include "Animator.h"
#include "DialogTags.h"
#include "DoubleTapGuard.h"
#include "LoginRefusal.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSCplbTreeClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "ScreenSize.h"
#include "SetComponents.h"
#include "SoldOutRefresh.h"
#include "TableOrder.h"
#include "UICaipFormViewController.h"
#include "UICaipViewController.h"
#include "UICplb2ViewController.h"
#include "UIDishLViewController.h"
#include "UILoginViewController.h"
#include "UINumViewController.h"
#include "UIQuickCaipViewController.h"
#include "UISearchViewController.h"
#include "UISelectBomViewController.h"
#include "UISelectCaipViewController.h"
#include "UISelectViewController.h"
#include "UISetViewController.h"
#include "UITaoCanViewController.h"
#include "UIWebSearchViewController.h"
#include "UIWelcomeViewController.h"
#include "UIYuDingChooseViewController.h"
#include "UIYuDingViewController.h"
#include "ViewProps.h"
#include "VirtualForm.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

SwitchViewController::SwitchViewController(QWidget* parent)
    : QWidget(parent), QtScreenHost(this), m_orientation(this, [this](int o) { tellHeld(o); }) {
    setObjectName(QStringLiteral("SwitchViewController"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // The window is the tablet: a double tap's second tap lands where its first did.
    DoubleTapGuard::install();
    viewDidLoad();
}

SwitchViewController::~SwitchViewController() {
    // A panel ending with the root must not answer a screen that would call
    // back into a root being destroyed.
    if (m_login) m_login->setLastViewController(nullptr);
    // The cast matters because this class has several bases: the registered pointer is the
    // ScreenHost part, whose address can differ from that of the whole object. Unregistering here
    // happens while this class's members still exist; the check in the QtScreenHost destructor
    // comes only after they are gone.
    if (NSServer::getRootController() == static_cast<ScreenHost*>(this)) NSServer::setRootController(nullptr);
}

// ---- first screen ------------------------------------------------------------

void SwitchViewController::viewDidLoad() {
    // Registered before the other steps, so that a lookup of the root controller made during
    // start-up already finds this object.
    NSServer::setRootController(this);
    // Only for a root nobody has laid out yet: another pass lays the open
    // screens out anew (an enlarged dish picture would shrink under a finger).
    QTimer::singleShot(200, this, [this] {
        if (m_orientation.appliedOrientation() == 0) firstAutorotate();
    });
    NSServer().playSound(QStringLiteral("WELC"));
    newWelcome(QRect());
    // Due after the 200 ms layout check above, so the start jobs follow the first orientation
    // pass. With this as the timer's context, the lambda is dropped if the root is destroyed
    // first.
    QTimer::singleShot(500, this, [this] {
        // A table job a stop left is finished first, by reading the server;
        // where it sends a party's lines, the preset table's choice follows.
        PartyLines::forgetMoves();
        if (TableJobs::anyUnderWay()) TableJobs::settle();
        ReservationImport::finishUnfinished();
        // A print panel a stop ended: its discount change goes unless printed.
        BillDiscount::finishLeftByStop();
        m_startJobsDone = true;
        chooseSetDesk(QString());
    });
    downloadData(false);
}

void SwitchViewController::newWelcome(const QRect& frame) {
    // The frame is chosen in three steps: a valid frame given by the caller, else the full area
    // once the overlay size is known, else the root's own rect. QRect() is invalid, and so is
    // fullArea() while s_width and s_height are 0, so both lead to rect() before the first
    // orientation pass. The former welcome screen is not removed here: downloadData takes it out
    // before calling.
    auto* welcome = new UIWelcomeViewController(false, this);
    welcome->setRootController(this);
    m_welcome = welcome;
    if (frame.isValid()) welcome->setGeometry(frame);
    else if (s_width > 0) welcome->setGeometry(fullArea());
    else welcome->setGeometry(rect());
    putOnTop(welcome);
}

void SwitchViewController::downloadData(bool download) {
    // Works in two phases. With false it only offers the demo data, and not even that when the
    // marker file exists or a server address is set. With true it downloads: success writes the
    // marker, which silences the offer at later starts, and rebuilds the welcome screen over the
    // new data. Failure writes no marker and offers again with the retry text.
    const QString marker = QStringLiteral("%1/%2").arg(NSServer::getDataPath(), QLatin1String(kDemoMarker));
    if (!download) {
        if (QFileInfo::exists(marker) || !NSServer::getIp().isEmpty()) return;
        showDemoOffer(langText("demoask"));
        return;
    }
    const bool done = m_demoDownload ? m_demoDownload() : NSServer().downloadCSH();
    if (done) {
        NSServer().stringWriterToFile(marker, marker);
        // The comma keeps both calls under the if, so nothing is hidden or released when there is
        // no welcome screen.
        if (m_welcome) takeOut(m_welcome), release(m_welcome);
        newWelcome(fullArea());
    } else {
        showDemoOffer(langText("demoretry"));
    }
}

void SwitchViewController::showDemoOffer(const QString& message) {
    auto* alert = new AlertView(langText("tishi"), message, this, langText("no"), {langText("yes")}, this);
    alert->setTag(AlertTag::kDemoData);
    alert->show();
}

// ---- held screens ------------------------------------------------------------------

UIWelcomeViewController* SwitchViewController::welcomeViewController() const { return m_welcome; }
UISelectCaipViewController* SwitchViewController::selectCaipViewController() const { return m_selectCaip; }
UICaipViewController* SwitchViewController::caipViewController() const { return m_caip; }
UISelectCaipViewController* SwitchViewController::bom_selectCaipViewController() const { return m_bomSelectCaip; }
UICaipViewController* SwitchViewController::bom_caipViewController() const { return m_bomCaip; }
UITaoCanViewController* SwitchViewController::taoCanViewController() const { return m_taoCan; }
UISelectBomViewController* SwitchViewController::selectBomViewController() const { return m_selectBom; }
void SwitchViewController::setSelectBomViewController(UISelectBomViewController* panel) { m_selectBom = panel; }
UIQuickCaipViewController* SwitchViewController::quickCaipViewController() const { return m_quickCaip; }
UIDishLViewController* SwitchViewController::listViewController() const { return m_list; }
UIYuDingChooseViewController* SwitchViewController::yuDingChooseViewController() const { return m_yuDingChoose; }
UIYuDingViewController* SwitchViewController::yudingViewController() const { return m_yuding; }
UISearchViewController* SwitchViewController::searchViewController() const { return m_search; }
UISetViewController* SwitchViewController::setViewController() const { return m_set; }
UIWebSearchViewController* SwitchViewController::webSearchViewController() const { return m_webSearch; }
UICplb2ViewController* SwitchViewController::cplb2ViewController() const { return m_cplb2; }
UINumViewController* SwitchViewController::numViewController() const { return m_num; }
UILoginViewController* SwitchViewController::loginViewController() const { return m_login; }
UISelectViewController* SwitchViewController::selectViewController() const { return m_select; }

// ---- geometry and stacking ---------------------------------------------------------

QRect SwitchViewController::fullArea() const { return QRect(0, 0, s_width, s_height); }
// One screen height below the visible area, where lists start and end their slides: in landscape
// that is (0, 748, 1024, 748).
QRect SwitchViewController::belowArea() const { return QRect(0, s_height, s_width, s_height); }

bool SwitchViewController::isShown(const QWidget* view) const {
    // isHidden() rather than isVisible(): a child counts as shown even while the root window
    // itself is not on screen yet.
    return view && view->parentWidget() == this && !view->isHidden();
}

void SwitchViewController::putOnTop(QWidget* view) {
    // setParent() hides a widget, so show() has to come after it.
    if (view->parentWidget() != this) view->setParent(this);
    view->show();
    view->raise();
}

void SwitchViewController::insertAt(QWidget* view, int index) {
    if (view->parentWidget() != this) view->setParent(this);
    QList<QWidget*> stack;
    // Counts only the visible children, from the bottom up, as Qt keeps children() in stacking
    // order. With A and B shown, index 0 puts the view under A, index 1 between A and B, and index
    // 2 or more on top. The view itself is left out of the count, so a screen that is already
    // shown can be moved the same way.
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w != view && !w->isHidden()) stack << w;
    view->show();
    if (index < stack.size()) view->stackUnder(stack[index]);
    else view->raise();
}

void SwitchViewController::takeOut(QWidget* view) {
    // Keeps the object and its member: a caller that is finished with the screen also calls
    // release.
    if (view) view->hide();
}

void SwitchViewController::notice(const QString& screen, const QString& detail) {
    // Needs a current desk: the result of getNowDesk() is used without a check, also when no order
    // is open.
    NSServer::sendTV(screen, NSServer::getNowDesk()->m_strDeskID, detail);
}

CplbTreePtr SwitchViewController::firstCplb() const {
    auto db = NSServer::getCaipDB();
    if (!db || db->rootCplbTrees.isEmpty()) return nullptr;
    // The starting category is the first child of the first top category, or that top category
    // itself when it has no children. Without a menu the answer is null.
    const CplbTreePtr& top = db->rootCplbTrees.first();
    return top->subCplbTrees.isEmpty() ? top : top->subCplbTrees.first();
}

void SwitchViewController::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
}

// ---- welcome screen and menu browsing -----------------------------------------

void SwitchViewController::begin(const std::optional<QString>& cplbId) {
    // Opens the browsing screen over the menu, and needs at least one top category, else only an
    // alert appears. Without an id, or with one that the lookup does not find, use stays null and
    // browsing starts at firstCplb(). With a category that is found, it starts at that category's
    // first child, or at the category itself when it has none.
    auto db = NSServer::getCaipDB();
    if (!db || db->rootCplbTrees.isEmpty()) {
        auto* alert = new AlertView(langText("tishi"), langText("switch2"), this, langText("onok"), {}, this);
        alert->show();
        return;
    }
    CplbTreePtr use;
    if (cplbId) use = NSCplbTreeClass::getCplbTreeFromCplbTrees(*cplbId, db->rootCplbTrees);
    NSServer::setUseCplbTree(use);

    auto* browse = new UISelectCaipViewController(this);
    browse->setType(0);
    browse->setRootController(this);
    m_selectCaip = browse;
    if (use) browse->setNowCplb(use->subCplbTrees.isEmpty() ? use : use->subCplbTrees.first());
    else browse->setNowCplb(firstCplb());
    browse->setGeometry(fullArea());

    notice(QStringLiteral("selectcaipdlg"), cplbId.value_or(QString()));
    putOnTop(browse);
    ViewProps::setAlpha(browse, 0.0);
    Animator::animate(AnimationName::kBegin, 400, {Animator::alpha(browse, 1.0)}, this,
                      [this](const QString& n, bool f) { animationFinish(n, f); }, QEasingCurve::InOutQuad);
    // The welcome screen is hidden at once, not at the end of the fade, so the browsing screen
    // fades in over the root's black background.
    if (m_welcome) takeOut(m_welcome), release(m_welcome);
    browse->flashCaip();
    SoldOutRefresh::request();
}

void SwitchViewController::backToWel() {
    // Reuses a welcome screen that is still held, for instance one that was only hidden, and
    // builds a new one otherwise. Either way m_welcome is set before its alpha is changed below.
    if (!m_welcome) newWelcome(fullArea());
    else putOnTop(m_welcome);
    ViewProps::setAlpha(m_welcome, 0.0);
    Animator::animate(AnimationName::kViewFlip, 400, {Animator::alpha(m_welcome, 1.0)});
    if (m_selectCaip) takeOut(m_selectCaip), release(m_selectCaip);
    notice(QStringLiteral("orvexpaddlg"), QString());
}

void SwitchViewController::set() {
    auto* settings = new UISetViewController(this);
    settings->setRootController(this);
    m_set = settings;
    settings->setGeometry(s_width, 0, s_width, s_height);
    putOnTop(settings);
    // Both screens move left together by one screen width: in landscape the settings go from x
    // 1024 to 0 and the welcome screen from 0 to -1024. The end of kShowSet then releases the
    // welcome screen, which is why setBack builds a new one.
    QList<Animator::Change> changes{Animator::frame(settings, fullArea())};
    if (m_welcome) changes << Animator::frame(m_welcome, QRect(-s_width, 0, s_width, s_height));
    Animator::animate(AnimationName::kShowSet, 300, changes, this,
                      [this](const QString& n, bool f) { animationFinish(n, f); });
}

void SwitchViewController::setBack() {
    // The new welcome screen starts off the left edge, where the old one left, so the slide runs
    // the other way. The settings screen is released only when kShowSetBack ends, as it is still
    // in view until then.
    newWelcome(QRect(-s_width, 0, s_width, s_height));
    QList<Animator::Change> changes{Animator::frame(m_welcome, fullArea())};
    if (m_set) changes << Animator::frame(m_set, QRect(s_width, 0, s_width, s_height));
    Animator::animate(AnimationName::kShowSetBack, 300, changes, this,
                      [this](const QString& n, bool f) { animationFinish(n, f); });
}

void SwitchViewController::showSearchViewController() {
    auto* search = new UISearchViewController(this);
    m_search = search;
    search->setGeometry(0, -600, 768, 1004);
    putOnTop(search);
    Animator::animate(QString(), 400, {Animator::frame(search, fullArea())});
}

void SwitchViewController::searchBack() {
    if (!m_search) return;
    // At y -600 a landscape screen of 748 points still shows its lowest 148, so it is the release
    // at the end of kSearchBack that really takes it away.
    Animator::animate(AnimationName::kSearchBack, 400,
                      {Animator::frame(m_search, QRect(0, -600, s_width, s_height))}, this,
                      [this](const QString& n, bool f) { animationFinish(n, f); });
}

void SwitchViewController::showCplb2(const QRect& rect, QObject* delegate) {
    // The picker is a child of the welcome screen, so rect is in that screen's coordinates and the
    // picker ends with it. Any earlier picker is closed first, which keeps a single one open.
    if (!m_welcome) return;
    unShowCplb2();
    auto* picker = new UICplb2ViewController(m_welcome);
    picker->setFrame(rect);
    picker->setDelegate(delegate);
    picker->show();
    picker->raise();
    m_cplb2 = picker;
}

void SwitchViewController::unShowCplb2() {
    if (!m_cplb2) return;
    UICplb2ViewController* picker = m_cplb2.data();
    // The member is cleared first, so a repeated call returns at once. deleteLater() keeps the
    // object alive until the event loop runs again, which lets the picker's own handlers call this
    // method.
    m_cplb2.clear();
    picker->hide();
    picker->deleteLater();
}

// ---- dish detail ------------------------------------------------------------------

bool SwitchViewController::showBigCaip(const CaipPtr& caip) {
    // Prepares the detail without bringing it forward. An ordinary dish is laid behind the visible
    // screens and the answer is true; showBigCaip() without arguments raises it later. A set that
    // needs a choice gets its panel instead, working on the same line object as the hidden detail,
    // and the answer is false.
    auto* detail = new UICaipViewController(this);
    detail->hide();
    detail->setRootController(this);
    detail->getSelectCaip(caip);
    detail->setType(0);
    detail->setGeometry(fullArea());
    m_caip = detail;

    if (caip && SetComponents::needsChoice(*caip, NSServer::getCaipDB().get())) {
        openSetPanel(detail->m_dish());
        return false;
    }
    insertAt(detail, 0);
    return true;
}

void SwitchViewController::openSetPanel(const DishPtr& set) {
    auto* panel = new UISelectBomViewController(this);
    m_selectBom = panel;
    panel->setM_dish(set);
    panel->setRootController(this);
    panel->setGeometry(fullArea());
    putOnTop(panel);
    ViewProps::setAlpha(panel, 0.0);
    Animator::animate(QString(), 300, {Animator::alpha(panel, 1.0)});
}

void SwitchViewController::showBigCaip() {
    // The detail prepared for a set stays hidden while its set-meal panel is open.
    if (!m_caip || m_selectBom) return;
    putOnTop(m_caip);
    notice(QStringLiteral("caipdlg"), m_caip->m_dish() ? m_caip->m_dish()->m_strCaipID() : QString());
}

void SwitchViewController::backToSelectCaip(bool clearSearch) {
    // Also runs when a set panel has faded out (kBomSb), where it drops the detail that was
    // prepared hidden for that set.
    release(m_caip);
    if (m_selectCaip) m_selectCaip->bigCaiBack(clearSearch);
    notice(QStringLiteral("selectcaipdlg"), QString());
}

void SwitchViewController::modifyCaip(const DishPtr& line) {
    auto* detail = new UICaipViewController(this);
    detail->setRootController(this);
    // Takes the ordered line itself rather than a dish of the menu. The list is only hidden, so
    // caipBackToDishlist can show the same one again and reload it with the changed line.
    detail->getSelectDish(line);
    detail->setType(1);
    detail->setGeometry(fullArea());
    m_caip = detail;
    putOnTop(detail);
    takeOut(m_list);
}

void SwitchViewController::caipBackToDishlist() {
    takeOut(m_caip);
    if (m_list) putOnTop(m_list);
    release(m_caip);
    if (m_list) m_list->reloadData();
}

bool SwitchViewController::refusesCustomDish(const NSCaipClass& dish, QWidget* over) {
    // True means refused, with the alert already on its way, so the caller must stop there. The
    // alert covers the window that holds over, or gets a null host when over is null.
    if (AccessRules::forGuest(dish) == AccessRules::GuestAnswer::Allowed) return false;
    auto* alert = new AlertView(QStringLiteral("提示"), langText("selectcaip11"), nullptr,
                                QStringLiteral("确定"), {}, over ? over->window() : nullptr);
    alert->show();
    return true;
}

void SwitchViewController::welShowBigCaip(const CaipPtr& caip) {
    // The refusal comes first, so that neither a set panel nor a detail opens for a dish the guest
    // may not have. A set gets a fresh line and a panel only, with no hidden detail as in
    // showBigCaip. For other dishes the welcome screen is hidden, not released, and welBigCaipBack
    // brings it back.
    if (caip && refusesCustomDish(*caip, this)) return;
    if (caip && SetComponents::needsChoice(*caip, NSServer::getCaipDB().get())) {
        openSetPanel(TableOrder::newLine(caip, *NSServer::getMenuLookup()));
        return;
    }
    auto* detail = new UICaipViewController(this);
    detail->setRootController(this);
    detail->getSelectCaip(caip);
    detail->setType(3);
    detail->setGeometry(fullArea());
    m_caip = detail;
    takeOut(m_welcome);
    putOnTop(detail);
    notice(QStringLiteral("caipdlg"), caip ? caip->m_strID : QString());
}

void SwitchViewController::welBigCaipBack() {
    release(m_caip);
    if (m_welcome) {
        putOnTop(m_welcome);
        if (VirtualForm* form = m_welcome->nowForm()) form->flashCaip(m_welcome);
    }
    // A set opened from the dish search goes back to it.
    if (m_search) {
        putOnTop(m_search);
        m_search->flashCaip();
    }
    notice(QStringLiteral("orvexpaddlg"), QString());
}

void SwitchViewController::bom_showBigCaip(const CaipPtr& caip) {
    // Uses m_bomCaip, not m_caip, so a detail opened while picking set components does not
    // displace the detail of the set itself. As with showBigCaip, it waits at the back until the
    // overload without arguments raises it.
    auto* detail = new UICaipViewController(this);
    detail->hide();
    detail->setRootController(this);
    detail->getSelectCaip(caip);
    detail->setType(4);
    detail->setGeometry(fullArea());
    m_bomCaip = detail;
    insertAt(detail, 0);
}

void SwitchViewController::bom_showBigCaip() {
    if (m_bomCaip) putOnTop(m_bomCaip);
}

void SwitchViewController::bom_backToSelectCaip(bool clearSearch) {
    release(m_bomCaip);
    if (m_bomSelectCaip) m_bomSelectCaip->bigCaiBack(clearSearch);
}

void SwitchViewController::showBigCaipForEx(const DishPtr& line) {
    auto* detail = new UICaipViewController(this);
    detail->setRootController(this);
    detail->getSelectDish(line);
    detail->setType(5);
    detail->setGeometry(fullArea());
    // Shares the member with bom_showBigCaip but has its own way back: BigCaipExBack reloads the
    // component list, while bom_backToSelectCaip returns to the dish picker.
    m_bomCaip = detail;
    putOnTop(detail);
}

void SwitchViewController::BigCaipExBack() {
    release(m_bomCaip);
    if (m_taoCan) m_taoCan->reloadData();
}

// ---- set meals and the sold-out list -------------------------------------------------

void SwitchViewController::showBomDish(const DishPtr& line) {
    auto* list = new UITaoCanViewController(this);
    m_taoCan = list;
    list->setType(1);
    list->setRootController(this);
    // The line is handed over before loadExDishs(), which takes no argument and so depends on what
    // the list already holds.
    list->getSelectDish(line);
    list->loadExDishs();
    list->setGeometry(belowArea());
    putOnTop(list);
    Animator::animate(AnimationName::kBomCai, 500, {Animator::frame(list, fullArea())}, this,
                      [this](const QString& n, bool f) { animationFinish(n, f); });
}

void SwitchViewController::BomCaiBackToSelect() {
    // The detail was hidden once the list covered it, so it goes back in before the list slides
    // away. With the browsing screen and the list visible, index 1 places it between them, and the
    // slide uncovers it.
    if (m_caip && (m_caip->type() == 0 || m_caip->type() == 1 || m_caip->type() == 3)) insertAt(m_caip, 1);
    // The list may have added or removed dishes: the detail's summary sums them again.
    if (m_caip && m_caip->caipFormController()) m_caip->caipFormController()->showDish();
    if (!m_taoCan) return;
    Animator::animate(AnimationName::kBomCaiBack, 500, {Animator::frame(m_taoCan, belowArea())}, this,
                      [this](const QString& n, bool f) { animationFinish(n, f); });
}

void SwitchViewController::bomAddCaip() {
    auto* picker = new UISelectCaipViewController(this);
    picker->setType(4);
    picker->setRootController(this);
    picker->setNowCplb(firstCplb());
    picker->setGeometry(fullArea());
    m_bomSelectCaip = picker;
    putOnTop(picker);
    picker->flashCaip();
    SoldOutRefresh::request();
    // The component list stays alive: it is raised over the new picker and slides down to uncover
    // it. bomAddCaipBack slides the same list up again with the added dishes.
    if (m_taoCan) {
        m_taoCan->raise();
        Animator::animate(AnimationName::kBomAddCaip, 500, {Animator::frame(m_taoCan, belowArea())});
    }
}

void SwitchViewController::bomAddCaipBack() {
    if (m_taoCan) {
        m_taoCan->reloadData();
        m_taoCan->raise();
        Animator::animate(AnimationName::kBomAddCaipBack, 500, {Animator::frame(m_taoCan, fullArea())}, this,
                          [this](const QString& n, bool f) { animationFinish(n, f); });
    } else {
        // Without a list there is no slide whose end would release the picker, so it is released
        // directly.
        release(m_bomSelectCaip);
    }
}

void SwitchViewController::bomSelectCaipBack() {
    if (!m_selectBom) return;
    // Only starts the fade: the panel is released, and the screens beneath refreshed, when kBomSb
    // ends.
    Animator::animate(AnimationName::kBomSb, 300, {Animator::alpha(m_selectBom, 0.0)}, this,
                      [this](const QString& n, bool f) { animationFinish(n, f); });
}

void SwitchViewController::showSellOutList() {
    auto line = std::make_shared<NSDishClass>();
    line->setM_strCaipID(QString(""));
    line->m_strCaipName = langText("selloutlist");
    QList<DishPtr> soldOut;
    if (auto db = NSServer::getCaipDB(); db && db->m_SellOut) {
        const NSATreeClass& sellOut = *db->m_SellOut;
        // Bounded by the stated length and by the real list, whichever is shorter: a length of 5
        // with 3 codes gives 3 passes. Empty codes are skipped. A code that no menu knows still
        // adds a component, with quantity 1 but nothing copied from a dish.
        for (int i = 0; i < sellOut.m_length && i < sellOut.m_code.size(); ++i) {
            const QString& code = sellOut.m_code[i];
            if (code.isEmpty()) continue;
            auto component = std::make_shared<NSDishClass>();
            // Sold out on another menu too: the whole dish table names it.
            if (CaipPtr caip = db->GetCaipFromAnyMenu(code)) component->CopyCaip(caip, *NSServer::getMenuLookup());
            component->m_fQuantity = 1.0f;
            soldOut << component;
        }
    }
    // Shown as a set's component list, read-only.
    TableOrder::composeSet(*line, soldOut, NSServer::getCaipDB().get());

    auto* list = new UITaoCanViewController(this);
    m_taoCan = list;
    list->setType(2);
    list->setRootController(this);
    list->getSelectDish(line);
    list->loadExDishs();
    list->setGeometry(belowArea());
    putOnTop(list);
    Animator::animate(QString(), 500, {Animator::frame(list, fullArea())});
}

void SwitchViewController::soldOutChanged() {
    // Reaches hidden screens as well as visible ones, since a held screen may be shown again
    // without being rebuilt. Members that are empty are skipped.
    if (m_selectCaip) m_selectCaip->flashCaip();
    if (m_bomSelectCaip) m_bomSelectCaip->flashCaip();
    if (m_search) m_search->flashCaip();
    if (m_welcome)
        if (VirtualForm* form = m_welcome->nowForm()) form->flashCaip(m_welcome);
    if (m_caip) m_caip->showSoldOut();
    if (m_bomCaip) m_bomCaip->showSoldOut();
    if (m_quickCaip) m_quickCaip->showSoldOut();
    if (m_taoCan) m_taoCan->reloadData();
    if (m_list) m_list->reloadData();
}

// ---- ordered-dish list ------------------------------------------------------------------

void SwitchViewController::dishlist() {
    auto* list = new UIDishLViewController(this);
    list->setRootController(this);
    // Tells the list which way back it has: this one slides away to the browsing screen, while the
    // one from welShowDishList returns to the welcome screen.
    list->setIsBackToWel(false);
    list->setGeometry(belowArea());
    m_list = list;
    putOnTop(list);
    Animator::animate(AnimationName::kDishList, 500, {Animator::frame(list, fullArea())}, this,
                      [this](const QString& n, bool f) { animationFinish(n, f); });
    notice(QStringLiteral("dishlistdlg"), QString());
}

void SwitchViewController::dishlistBackToSelectCaip() {
    // Refreshed before the slide starts, so the browsing screen is already up to date when the
    // list uncovers it. The list itself is released when kDishListBack ends.
    if (m_selectCaip) m_selectCaip->flashCaip();
    if (m_list)
        Animator::animate(AnimationName::kDishListBack, 500, {Animator::frame(m_list, belowArea())}, this,
                          [this](const QString& n, bool f) { animationFinish(n, f); });
    notice(QStringLiteral("selectcaipdlg"), QString());
}

void SwitchViewController::welShowDishList() {
    // A list kept after welDishListBack is replaced now.
    release(m_list);
    auto* list = new UIDishLViewController(this);
    list->setRootController(this);
    list->setIsBackToWel(true);
    list->setGeometry(fullArea());
    m_list = list;
    putOnTop(list);
    notice(QStringLiteral("dishlistdlg"), QString());
}

void SwitchViewController::welDishListBack() {
    // Hidden but kept, so m_list stays set until welShowDishList replaces it, and sold-out changes
    // still reload it.
    takeOut(m_list);
    if (m_welcome) {
        putOnTop(m_welcome);
        if (VirtualForm* form = m_welcome->nowForm()) form->flashCaip(m_welcome);
    }
    notice(QStringLiteral("orvexpaddlg"), QString());
}

// ---- overlays ------------------------------------------------------------------------------

void SwitchViewController::showQuickCaip(const CaipPtr& caip, const DishPtr& line) {
    auto* dlg = new UIQuickCaipViewController(this);
    dlg->setM_caip(caip);
    dlg->setM_dish(line);
    dlg->setRootController(this);
    dlg->setGeometry(fullArea());
    m_quickCaip = dlg;
    putOnTop(dlg);
}

void SwitchViewController::quickCaipBack() {
    release(m_quickCaip);
    // Any of these screens may lie beneath the overlay, so each one that exists is refreshed after
    // the quick order.
    if (m_selectCaip) m_selectCaip->flashCaip();
    if (m_welcome)
        if (VirtualForm* form = m_welcome->nowForm()) form->flashCaip(m_welcome);
    if (m_search) m_search->flashCaip();
}

void SwitchViewController::showYudingChoose() {
    auto* list = new UIYuDingChooseViewController(this);
    list->setGeometry(fullArea());
    m_yuDingChoose = list;
    putOnTop(list);
}

void SwitchViewController::yudingChooseBack() { release(m_yuDingChoose); }

void SwitchViewController::showWebSearch() {
    auto* web = new UIWebSearchViewController(this);
    web->setRootController(this);
    web->setGeometry(fullArea());
    m_webSearch = web;
    putOnTop(web);
}

void SwitchViewController::WebSearchBack() { release(m_webSearch); }

// ---- login -------------------------------------------------------------------------------------

void SwitchViewController::login(NSLoginDlg* caller, int loginType) {
    // Without a skin INTERFACE.XML and in the demo configuration, a built-in user logs in with no
    // panel. In every other case the login panel opens and the caller is handed to it.
    const bool skin = QFileInfo::exists(QStringLiteral("%1/%2").arg(NSServer::getSkinsPath(), QStringLiteral("INTERFACE.XML")));
    if (!skin && AccessRules::isDemoConfiguration()) {
        NSServer::setJtNO(QStringLiteral("0"));
        auto user = std::make_shared<NSUserClass>();
        user->m_strUserID = QStringLiteral("User");
        user->m_strUserName = QStringLiteral("User");
        user->m_strPassword = QString("");
        user->m_strUserDesc = QStringLiteral("*测试");
        NSServer::setNowUser(user);
        // The caller may be gone once the exchange has let the loop run.
        QPointer<QObject> guard(dynamic_cast<QObject*>(caller));
        // Tells two cases of an empty guard apart. A caller that is no QObject cannot be tracked
        // and is answered directly; one that was a QObject but has been destroyed during the
        // exchange is not called.
        const bool callerIsObject = guard;
        bool answered = false;
        const int code = NSServer().login(*user, &answered);
        if (code == 0) {
            if (caller && (!callerIsObject || guard)) caller->loginBack(loginType, true);
            return;
        }
        // Without a panel to stay open, the refusal is all the user learns.
        showAlert(langText("tishi"), LoginRefusal::message(code, answered), langText("onok"));
        return;
    }
    if (m_login) {
        // One panel at a time: the open one ends as if cancelled.
        m_login->onCancel();
        m_login.clear();
    }
    auto* panel = new UILoginViewController(this);
    m_login = panel;
    // Caller, type and root are all set before presentIn, so the panel knows whom to answer from
    // the moment it appears.
    panel->setLastViewController(caller);
    panel->setLoginType(loginType);
    panel->setRootController(this);
    panel->presentIn(this);
}

void SwitchViewController::loginBack() {
    if (m_login) m_login->onCancel();
}

void SwitchViewController::setLoginViewController(UILoginViewController* panel) {
    // Accepts null, which empties the member, or the panel already held. Another panel is ignored,
    // as login() is what installs a new one.
    if (!panel || m_login == panel) m_login = panel;
}

// ---- orientation ---------------------------------------------------------------------------

void SwitchViewController::tellHeld(int o) {
    // Each held screen is told, hidden ones included, so that one brought back later already has
    // the size of the current orientation. The generic lambda calls the method on each screen's
    // own type and skips empty members.
    auto tell = [o](auto* screen) {
        if (screen) screen->shouldAutorotateToInterfaceOrientation(o);
    };
    tell(m_bomCaip.data());
    tell(m_bomSelectCaip.data());
    tell(m_welcome.data());
    tell(m_set.data());
    tell(m_selectCaip.data());
    tell(m_login.data());
    tell(m_list.data());
    tell(m_num.data());
    tell(m_select.data());
    tell(m_caip.data());
    tell(m_taoCan.data());
    tell(m_yuding.data());
    tell(m_selectBom.data());
    tell(m_quickCaip.data());
    tell(m_webSearch.data());
    tell(m_yuDingChoose.data());
    tell(m_search.data());
}

// ---- ends of animations ------------------------------------------------------------------

void SwitchViewController::animationFinish(const QString& name, bool) {
    // The second argument, whether the animation ran to its end, is ignored, so clean-up does not
    // depend on it. Names without a branch here, such as kBegin and kDishList, need none.
    if (name == AnimationName::kSearchBack) {
        release(m_search);
    } else if (name == AnimationName::kDishListBack) {
        release(m_list);
    } else if (name == AnimationName::kNumBack) {
        release(m_num);
    } else if (name == AnimationName::kShowSetBack) {
        release(m_set);
    } else if (name == AnimationName::kShowSet) {
        release(m_welcome);
    } else if (name == AnimationName::kBomCai) {
        // Hidden, not released: the list now covers the detail, and BomCaiBackToSelect puts it
        // back.
        takeOut(m_caip);
    } else if (name == AnimationName::kBomCaiBack) {
        release(m_taoCan);
        // Catches a detail that BomCaiBackToSelect did not put back, such as one whose type is not
        // 0, 1 or 3.
        if (m_caip && !isShown(m_caip)) putOnTop(m_caip);
    } else if (name == AnimationName::kBomAddCaipBack) {
        release(m_bomSelectCaip);
    } else if (name == AnimationName::kYudingBack || name == AnimationName::kYudingBack2) {
        release(m_yuding);
    } else if (name == AnimationName::kBomSb) {
        // The panel goes first, because showBigCaip() does nothing while m_selectBom is set. Then
        // the prepared detail is dropped, and the screens the set may have been opened from are
        // refreshed.
        release(m_selectBom);
        backToSelectCaip(false);
        if (m_welcome)
            if (VirtualForm* form = m_welcome->nowForm()) form->flashCaip(m_welcome);
        if (m_search) m_search->flashCaip();
    }
}
