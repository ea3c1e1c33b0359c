#pragma once
// One form of the skinned home screen: a background picture, image buttons
// whose function texts drive the terminal and, on a dish-tile form, tiles
// that page through the dishes of one category. The welcome screen owns its
// forms (by name, one dictionary per orientation) and shows one at a time;
// the form draws itself into the welcome screen's view, takes itself down
// again, routes touches to its buttons and tiles, and changes the welcome
// screen to another form with a page turn, remembering the new form's name
// for the next home screen and sending the screen notice "goform".

#include "AlertViewDelegate.h"
#include "NSCaipClass.h"
#include "NSCplbTreeClass.h"
#include "TilePaging.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

class UIWelcomeViewController;
class VirtualButton;
class VirtualCaipShow;

class VirtualForm : public QObject, public AlertViewDelegate {
public:
    VirtualForm();
    ~VirtualForm() override;

    void addButton(std::unique_ptr<VirtualButton> button);
    void addCaipShow(std::unique_ptr<VirtualCaipShow> tile);

    void showForm(UIWelcomeViewController* w);
    void unShowForm(UIWelcomeViewController* w);

    // Tile pages: these only move the page; showVirtualCaips() shows it and
    // answers NO when the form has no tiles or the page was out of range
    // (then clamped, the tiles untouched).
    void virtualNextPage() { m_paging.next(); }
    void virtualLastPage() { m_paging.last(); }
    void overPageNum() { m_paging.over(); }
    bool showVirtualCaips();

    // Touches at a point of the welcome screen's view: buttons in order,
    // then on release the first tile whose picture strictly holds the point.
    void onButtonDown(const QPointF& point, UIWelcomeViewController* w);
    void onButtonUp(const QPointF& point, UIWelcomeViewController* w);

    // Changes the welcome screen to the target form (the form of the same
    // name for the current orientation) with a page turn up or down. A
    // target that is the form shown changes nothing.
    void goForm(VirtualForm* target, bool up, UIWelcomeViewController* w);
    // The function of a released button.
    void onFunc(VirtualButton* button, UIWelcomeViewController* w);
    // End of this form's animations: the form change and thumbnail flights.
    void animationFinish(const QString& name, bool finished);
    // Redraws the order marks: the table's dish count on the order-list
    // button, the unsent quantity on each dish button and "暂缺" on the
    // buttons of sold-out dishes. Badges go into the root's view.
    void flashCaip(UIWelcomeViewController* w);
    // Orders one portion of the dish from a dish button (or takes its line
    // back from the deleted list, or hands it to the screen that asks its
    // choices), or takes one portion off the table; every change is saved
    // and the marks redrawn. A thumbnail flies between the button and the
    // order-list button meanwhile.
    void quickSel(const CaipPtr& caip, VirtualButton* button, UIWelcomeViewController* w, bool add);
    // A category picked in the category picker.
    void selectCplbOk(const QString& cplbId, const QString& text);
    void alertView(QWidget* alertView, int buttonIndex) override;

    // Functions handed to onFunc, in order.
    const QStringList& funcCalls() const { return m_funcCalls; }
    // The dish button's pending add-or-remove question (not held).
    const CaipPtr& selCaip() const { return m_selCaip; }
    VirtualButton* selButton() const { return m_selButton; }
    UIWelcomeViewController* selController() const;
    int flashes() const { return m_flashes; }
    // Thumbnails under way, and the count of flights so far.
    QList<QWidget*> bufferImageVS() const;
    int bufferImageInt() const { return m_bufferImageInt; }

    const std::vector<std::unique_ptr<VirtualButton>>& virtualButtons() const { return m_buttons; }
    const std::vector<std::unique_ptr<VirtualCaipShow>>& virtualCaipShows() const { return m_tiles; }
    QString imageView() const { return m_imageView; }
    void setImageView(const QString& name) { m_imageView = name; }
    QString formName() const { return m_formName; }
    void setFormName(const QString& name) { m_formName = name; }
    // A dish-tile form (its tiles page through one category).
    bool noState() const { return m_noState; }
    void setNoState(bool v) { m_noState = v; }
    // The form belongs to the swipe group of forms.
    bool noScoll() const { return m_noScoll; }
    void setNoScoll(bool v) { m_noScoll = v; }
    const CplbTreePtr& useCplbTree() const { return m_useCplbTree; }
    void setUseCplbTree(const CplbTreePtr& tree) { m_useCplbTree = tree; }
    int pagenum() const { return m_paging.page(); }
    void setPagenum(int p) { m_paging.setPage(p); }
    int pagenumsize() const { return m_paging.pageCount(); }
    UIWelcomeViewController* welcomeController() const;
    UIWelcomeViewController* bufferController() const;
    // The buffer is being deleted (with this form, maybe): it is no longer
    // this form's to delete.
    void forgetBuffer(const UIWelcomeViewController* buffer);

private:
    // A dish button: its detail, ordering it, or the add-or-remove question.
    void runDish(const QString& func, VirtualButton* button, UIWelcomeViewController* w);
    VirtualButton* checkListButton() const;
    void quickAdd(const CaipPtr& caip, VirtualButton* button, UIWelcomeViewController* w);
    void quickRemove(const CaipPtr& caip, VirtualButton* button, UIWelcomeViewController* w);
    // A thumbnail of the dish flies from the button to the order-list
    // button (adding) or back (removing).
    void fly(const NSCaipClass& caip, VirtualButton* button, UIWelcomeViewController* w, bool add);
    // The page turn of a form change: the buffer showing the outgoing form
    // lies over the welcome screen and the page curls away from it (up or
    // down) in 0.4 s; its end arrives once in animationFinish("showForm").
    void runPageTurn(UIWelcomeViewController* w, UIWelcomeViewController* buffer, bool up);

    std::vector<std::unique_ptr<VirtualButton>> m_buttons;
    std::vector<std::unique_ptr<VirtualCaipShow>> m_tiles;
    QString m_imageView;
    QString m_formName;
    bool m_noState = false;
    bool m_noScoll = false;
    CplbTreePtr m_useCplbTree;
    TilePaging m_paging;
    QPointer<UIWelcomeViewController> m_welcomeController;
    QPointer<UIWelcomeViewController> m_bufferController; // owned while a change runs
    QStringList m_funcCalls;
    CaipPtr m_selCaip;
    VirtualButton* m_selButton = nullptr;
    QPointer<UIWelcomeViewController> m_selController;
    int m_flashes = 0;
    QList<QPointer<QWidget>> m_bufferImageVS; // children of the welcome screen's view
    int m_bufferImageInt = 0;
};
