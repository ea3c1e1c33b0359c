#pragma once
// The one root controller of the terminal. Its view fills the window; it
// creates every full-screen screen, places it, animates it in and releases
// it when the leaving animation (known by its name) has ended. Screens ask
// it for transitions, the login panel, the table dialogs and toasts; core
// reaches it through NSServer::getRootController as its ScreenHost.

#include "AlertViewDelegate.h"
#include "Animator.h"
#include "ModelTypes.h"
#include "NSCaipClass.h"
#include "NSCplbTreeClass.h"
#include "NSNumDlg.h"
#include "NSSelectDlg.h"
#include "OrientationController.h"
#include "QtScreenHost.h"
#include "UILoginOwner.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class NSATreeClass;
class NSLoginDlg;
class NSYuDingClass;
// The screens it holds: their headers are for the .cpp files that use them.
class UICaipViewController;
class UICplb2ViewController;
class UIDishLViewController;
class UILoginViewController;
class UINumViewController;
class UIQuickCaipViewController;
class UISearchViewController;
class UISelectBomViewController;
class UISelectCaipViewController;
class UISelectViewController;
class UISetViewController;
class UITaoCanViewController;
class UIWebSearchViewController;
class UIWelcomeViewController;
class UIYuDingChooseViewController;
class UIYuDingViewController;

class SwitchViewController : public QWidget,
                             public QtScreenHost,
                             public NSSelectDlg,
                             public NSNumDlg,
                             public UILoginOwner,
                             public AlertViewDelegate {
public:
    // The demo-data marker in the data folder.
    static constexpr const char* kDemoMarker = "CSH.dat";

    explicit SwitchViewController(QWidget* parent = nullptr);
    ~SwitchViewController() override;

    // ---- Transitions ----
    void begin(const std::optional<QString>& cplbId = std::nullopt);
    void backToWel();
    void set();
    void setBack();
    void showSearchViewController();
    void searchBack();
    void showCplb2(const QRect& rect, QObject* delegate);
    void unShowCplb2();
    // Prepares the dish's detail under the menu screen (YES), which zooms its
    // picture and then brings it up with showBigCaip(); a set that needs
    // choices opens its panel instead (NO).
    bool showBigCaip(const CaipPtr& caip);
    void showBigCaip();
    void backToSelectCaip(bool clearSearch);
    void modifyCaip(const DishPtr& line);
    void caipBackToDishlist();
    // The home screen's way to a dish (also the dish search's to a set): its
    // detail, or for a set composed on the set-meal panel that panel.
    void welShowBigCaip(const CaipPtr& caip);
    void welBigCaipBack();
    // The same two steps for the detail of a dish joining the set being edited.
    void bom_showBigCaip(const CaipPtr& caip);
    void bom_showBigCaip();
    void bom_backToSelectCaip(bool clearSearch);
    void showBigCaipForEx(const DishPtr& line);
    void BigCaipExBack();
    void showBomDish(const DishPtr& line);
    void BomCaiBackToSelect();
    void bomAddCaip();
    void bomAddCaipBack();
    void bomSelectCaipBack();
    void showSellOutList();
    void dishlist();
    void dishlistBackToSelectCaip();
    void welShowDishList();
    void welDishListBack();
    void showQuickCaip(const CaipPtr& caip, const DishPtr& line);
    // A custom dish is ordered by a waiter only (AccessRules): a guest is
    // told so (an alert over `over`) and YES answered. Every screen that
    // orders a dish asks first.
    static bool refusesCustomDish(const NSCaipClass& dish, QWidget* over);
    void quickCaipBack();
    void showYudingChoose();
    void yudingChooseBack();
    void showWebSearch();
    void WebSearchBack();
    // The demo login, or the login panel over the caller; the caller is
    // answered with loginBack(type, success).
    void login(NSLoginDlg* caller, int loginType);
    void loginBack() override;
    void setLoginViewController(UILoginViewController* panel) override;
    // NO: offer the demo data (unless the marker exists or a server is set);
    // YES: download it.
    void downloadData(bool download);
    // What downloads the demo data; the sync's downloadCSH unless a test sets another.
    void setDemoDownload(std::function<bool()> fn) { m_demoDownload = std::move(fn); }
    // The start's own jobs (table jobs and imports a stop left) have run.
    bool startJobsDone() const { return m_startJobsDone; }

    // ---- Table workflow ----
    // The table dialog, titled "请选择桌台" unless a title is given; it
    // forgets a send that waited for a table.
    void chooseDesk(bool withOffline, const QString& title = QString());
    // The order list's send of an offline table asks for a server table:
    // once one is chosen (opened, and given the offline lines when the waiter
    // agrees) that send resumes with onSendCaip("NO_LOGIN", lines). No other
    // answer resumes it: every other table dialog, a cancel, the list's own
    // opening panel and the list's closing forget it.
    void chooseDeskForSend(int lines);
    // A send of the list shown waits for the table being chosen.
    bool isSendAwaitingDesk() const;
    void forgetSendAwaitingDesk() { m_sendAwaitingDesk.reset(); }
    void trunDesk();
    void chooseOutDesk();
    void chooseSetDesk(const QString& marker);
    void SelectDlgOk() override;
    void SelectDlgCancel() override;
    void NumDlgOk() override;
    void NumDlgCancel() override;
    void outDeskAddToDesk(const std::optional<QString>& marker);
    // Opens the reserved table; whether the server opened it.
    bool yudingOpen(const NSYuDingClass& yuding);
    void yudingBack();
    void yudingBackOK();
    // An import went through (ReservationImport): the list shows the table,
    // the reservation view and the search beneath it go.
    void yudingBackOK2();
    // The reservation view an import confirms.
    void setYudingViewController(UIYuDingViewController* view);
    void show1();
    void downloadData();

    // Alerts raised with the root as delegate.
    void alertView(QWidget* alertView, int buttonIndex) override;
    // A new sold-out list: every held screen that offers dishes redraws its marks.
    void soldOutChanged() override;

    // ---- Orientation ----
    OrientationController& orientation() { return m_orientation; }
    void firstAutorotate() { m_orientation.firstAutorotate(); }
    // Tells every held screen the orientation, in the root's order.
    void tellHeld(int orientation);

    // ---- Held screens (null when not held; defined where the screens are known) ----
    UIWelcomeViewController* welcomeViewController() const;
    UISelectCaipViewController* selectCaipViewController() const;
    UICaipViewController* caipViewController() const;
    UISelectCaipViewController* bom_selectCaipViewController() const;
    UICaipViewController* bom_caipViewController() const;
    UITaoCanViewController* taoCanViewController() const;
    UISelectBomViewController* selectBomViewController() const;
    // The set-meal panel a screen opened itself; released when it closes.
    void setSelectBomViewController(UISelectBomViewController* panel);
    UIQuickCaipViewController* quickCaipViewController() const;
    UIDishLViewController* listViewController() const;
    UIYuDingChooseViewController* yuDingChooseViewController() const;
    UIYuDingViewController* yudingViewController() const;
    UISearchViewController* searchViewController() const;
    UISetViewController* setViewController() const;
    UIWebSearchViewController* webSearchViewController() const;
    UICplb2ViewController* cplb2ViewController() const;
    UINumViewController* numViewController() const;
    UILoginViewController* loginViewController() const;
    UISelectViewController* selectViewController() const;
    const DeskPtr& chooseDeskBuffer() const { return m_chooseDeskBuffer; }

    // Whether the view is shown in the root view now.
    bool isShown(const QWidget* view) const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void viewDidLoad();
    void animationFinish(const QString& name, bool finished);
    void notice(const QString& screen, const QString& detail);
    QRect fullArea() const;
    QRect belowArea() const;
    void putOnTop(QWidget* view);
    void insertAt(QWidget* view, int index);
    void takeOut(QWidget* view);
    template <class T> void release(QPointer<T>& p);
    void newWelcome(const QRect& frame);
    CplbTreePtr firstCplb() const;
    void showDemoOffer(const QString& message);
    // The set-meal panel over everything, composing the given set line.
    void openSetPanel(const DishPtr& set);

    // Table workflow steps.
    void openSelectDlg(std::shared_ptr<NSATreeClass> tree, int tag, const QString& title);
    void openNumDlg(bool centred);
    void selectOpenDesk(int p, bool fromSetDesk);
    bool followParty(const NSDeskClass& left);
    void refreshAfterDeskChange();
    void changeDeskConfirmed();
    void reloadList();
    // Closes the root's selection dialog after an answer; SelectDlgCancel is
    // the user's cancel.
    void closeSelectDlg();
    DeskPtr deskFromEntry(int p) const;
    // Fades the held view out under the animation's name and drops it at the
    // end, unless a newer view has taken its place meanwhile.
    template <class T> void fadeOutAndRelease(QPointer<T>& ref, const QString& name);

    OrientationController m_orientation;
    QPointer<UIWelcomeViewController> m_welcome;
    QPointer<UISelectCaipViewController> m_selectCaip;
    QPointer<UICaipViewController> m_caip;
    QPointer<UISelectCaipViewController> m_bomSelectCaip;
    QPointer<UICaipViewController> m_bomCaip;
    QPointer<UITaoCanViewController> m_taoCan;
    QPointer<UISelectBomViewController> m_selectBom;
    QPointer<UIQuickCaipViewController> m_quickCaip;
    QPointer<UIDishLViewController> m_list;
    QPointer<UIYuDingChooseViewController> m_yuDingChoose;
    QPointer<UIYuDingViewController> m_yuding;
    QPointer<UISearchViewController> m_search;
    QPointer<UISetViewController> m_set;
    QPointer<UIWebSearchViewController> m_webSearch;
    QPointer<UICplb2ViewController> m_cplb2;
    QPointer<UINumViewController> m_num;
    QPointer<UILoginViewController> m_login;
    QPointer<UISelectViewController> m_select;
    DeskPtr m_chooseDeskBuffer;
    // The send that asked for the table dialog now open: its list and lines.
    // A one-row send keeps its line, not its row: the offline lines move
    // behind the lines the chosen table holds.
    struct SendAwaitingDesk {
        QPointer<UIDishLViewController> list;
        int lines = -1;
        DishPtr line;
    };
    std::optional<SendAwaitingDesk> m_sendAwaitingDesk;
    std::function<bool()> m_demoDownload;
    bool m_startJobsDone = false;
};

template <class T> inline void SwitchViewController::fadeOutAndRelease(QPointer<T>& ref, const QString& name) {
    if (!ref) return;
    QPointer<T> view = ref;
    // A closing view takes no more input.
    view->setEnabled(false);
    Animator::animate(name, 300, {Animator::alpha(view.data(), 0.0)}, this, [this, &ref, view](const QString&, bool) {
        if (ref == view) ref.clear();
        if (view) {
            view->hide();
            view->deleteLater();
        }
    });
}

template <class T> inline void SwitchViewController::release(QPointer<T>& p) {
    if (!p) return;
    T* view = p.data();
    p.clear();
    view->hide();
    // The screen's own handler may still be on the stack.
    view->deleteLater();
}
