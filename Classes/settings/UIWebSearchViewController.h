#pragma once
// The report queries: one button per query of the menu list, two inputs, a
// search button and a web view. A web-address query opens its page at once;
// a server query sends the two typed inputs to the restaurant server and
// shows the page it answers.
//
// The root controller creates it (showWebSearch), owns it and releases it on
// WebSearchBack, which the close button (onCancel) asks for; the screen tells
// its owner nothing else. The web view opens http and https pages only and
// reads no local file: a query naming anything else shows its refusal page.

#include "FitLabel.h"
#include "ImageButton.h"
#include "ImageView.h"
#include "NSWebSearchConditionClass.h"
#include "TextField.h"
#include "WebView.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class SwitchViewController;

class UIWebSearchViewController : public QWidget {
    Q_OBJECT
public:
    // The inputs' placeholder while a web-address query is chosen.
    static constexpr const char* kNoInput = "无需输入";

    explicit UIWebSearchViewController(QWidget* parent = nullptr);
    ~UIWebSearchViewController() override;

    void setRootController(SwitchViewController* root) { m_root = root; }
    SwitchViewController* rootController() const { return m_root; }

    // Outlets.
    ImageView* iv_back() const { return m_ivBack; }
    ImageButton* bt_back() const { return m_btBack; }
    TextField* tf_title1() const { return m_tfTitle1; }
    TextField* tf_title2() const { return m_tfTitle2; }
    // The inputs' captions: the chosen server query's prompts.
    FitLabel* lb_title1() const { return m_lbTitle1; }
    FitLabel* lb_title2() const { return m_lbTitle2; }
    ImageButton* bt_search() const { return m_btSearch; }
    ImageButton* bt_goback() const { return m_btGoback; }
    ImageButton* bt_goforward() const { return m_btGoforward; }
    WebView* wv_bbiao() const { return m_wvBbiao; }
    // The query buttons in list order; a button's tag is its query's index.
    const QList<QPointer<ImageButton>>& bt_searchs() const { return m_btSearchs; }

    // ---- Actions ----
    // A query button: a web address opens, a server query readies the inputs.
    void onBt(QAbstractButton* sender);
    // Runs the server query at the sender's tag and shows the page it answers
    // (an empty page when the exchange failed: the transport told why).
    void onSearch(QAbstractButton* sender);
    void onBack(QAbstractButton* sender);
    void onGo(QAbstractButton* sender);
    void onCancel(QAbstractButton* sender);

    bool shouldAutorotateToInterfaceOrientation(int orientation);
    // The frames and pictures of the orientation; `all` also gives the
    // buttons their pictures.
    void showInterface(bool all);

private:
    void viewDidLoad();
    std::shared_ptr<NSWebSearchConditionClass> queryAt(int index) const;
    void setInputsActive(bool active);

    SwitchViewController* m_root = nullptr; // not owned
    QList<std::shared_ptr<NSWebSearchConditionClass>> m_queries;
    QPointer<ImageView> m_ivBack;
    QPointer<ImageButton> m_btBack;
    QPointer<TextField> m_tfTitle1;
    QPointer<TextField> m_tfTitle2;
    QPointer<FitLabel> m_lbTitle1;
    QPointer<FitLabel> m_lbTitle2;
    QPointer<ImageButton> m_btSearch;
    QPointer<ImageButton> m_btGoback;
    QPointer<ImageButton> m_btGoforward;
    QPointer<WebView> m_wvBbiao;
    QList<QPointer<ImageButton>> m_btSearchs;
};
