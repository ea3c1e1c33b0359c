#pragma once
// The one list dialog of the terminal: a panel over the owner's screen that
// pages through a tree table twenty entries at a time, descends into entries
// with children and climbs back, chooses one entry or marks several, takes a
// typed text and searches the list by name or pinyin initials while the
// user types. It never closes itself: OK and "up" at the top level go to the
// owner (NSSelectDlg), which reads the answer and removes the dialog.
//
// The owner sets the owner, tree, tag and options before the dialog is
// first shown (loading lays it out from them), then sets the title.

#include "TouchView.h"
#include "VirtualButton.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

class ImageView;
class NSATreeClass;
class NSSelectDlg;
class QLabel;
#include <QLineEdit>

class UISelectViewController : public TouchView {
    Q_OBJECT
public:
    static constexpr int kWidth = 508;
    static constexpr int kHeight = 363;
    static constexpr int kPageSize = 20;


    explicit UISelectViewController(QWidget* parent = nullptr);
    ~UISelectViewController() override;

    // The taste dialog of one dish over `host`: several of a copy of
    // `tastes` marked, a typed text taken, fading in over `fadeMs`.
    static UISelectViewController* openTastes(QWidget* host, NSSelectDlg* owner, const NSATreeClass& tastes,
                                              const QString& dishName, int fadeMs);

    // ---- Set by the owner before the dialog is first shown ----
    void setUpViewController(NSSelectDlg* owner) { m_upViewController = owner; }
    NSSelectDlg* upViewController() const { return m_upViewController; }
    // The owner's own table: the dialog writes its marks into m_uint.
    void setM_tree(std::shared_ptr<NSATreeClass> tree) { m_treeValue = std::move(tree); }
    std::shared_ptr<NSATreeClass> m_tree() const { return m_treeValue; }
    void setM_tag(int tag) { m_tagValue = tag; }
    int m_tag() const { return m_tagValue; }
    void setM_bmulti(bool multi) { m_bmultiValue = multi; }
    bool m_bmulti() const { return m_bmultiValue; }
    void setM_writeText(const QString& text) { m_writeTextValue = text; }
    QString m_writeText() const { return m_writeTextValue; }

    // ---- The answer and the state shown ----
    // Index in m_tree of the chosen entry; 0 = none.
    int m_pos() const { return m_posValue; }
    int m_parent() const { return m_parentValue; }
    int m_page() const { return m_pageValue; }
    int m_maxpage() const { return m_maxpageValue; }
    // The search results while a search runs; null otherwise.
    const NSATreeClass* m_searchTree() const { return m_searchTreeValue.get(); }
    bool isSearchSel() const { return m_isSearchSel; }
    // Searches asked for by typing that have not run yet.
    int pendingSearches() const { return m_pendingSearches; }

    // ---- Views (after loading) ----
    VirtualButton* m_bt(int k) const; // 0..19, in page order
    VirtualButton* m_btUp() const { return m_btUpKey.get(); }
    VirtualButton* m_btPrev() const { return m_btPrevKey.get(); }
    VirtualButton* m_btNext() const { return m_btNextKey.get(); }
    VirtualButton* m_btOK() const { return m_btOKKey.get(); }
    // Null unless the list takes a typed text (tags 980002, 980011, 980003).
    VirtualButton* m_btWrite() const { return m_btWriteKey.get(); }
    QLabel* m_title() const { return m_titleLabel; }
    QLabel* m_editstr() const { return m_editstrLabel; }
    // The whole choice text (the label elides what does not fit).
    QString choiceText() const { return m_choiceText; }
    // Present only while the user is writing.
    QLineEdit* m_writer() const { return m_writerField; }
    ImageView* im_back() const { return m_imBack; }

    bool hasWriteButton() const;
    bool isViewLoaded() const { return m_loaded; }
    // Places and lays the dialog out (done on first show; idempotent).
    void loadView();
    // Places the dialog in the middle of the current overlay area; answers YES.
    bool shouldAutorotateToInterfaceOrientation(int orientation);

    // ---- Operations (run by touches and the text field; tests call them) ----
    // Fills the 20 buttons with the current page; NO without a tree.
    bool FlashSelectBtn();
    // Rebuilds the search results from the typed text; NO for no text.
    bool FlashSeachBtn();
    // Tap on entry button n (1-based) of a page, or of the search results.
    bool SelBtn(int n);
    bool SelBtnSearch(int n);
    void OnButtonNext();
    void OnButtonPrev();
    void OnButtonUp();
    void OnButtonOK();
    void BeginWrite();
    // Ends writing (also without a field); answers YES.
    bool textFieldShouldReturn(QLineEdit* field);

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void touchesBegan(const QPointF& pos, int tapCount) override;
    void touchesEnded(const QPointF& pos, int tapCount) override;

private:
    void viewDidLoad();
    void showInterface();
    void computeMaxPage();
    // Fills button b with entry k of `tree`; `fixedOfflineTexts` compares the
    // offline states with the fixed texts instead of the language's.
    void fillButton(int b, const NSATreeClass& tree, int k, bool fixedOfflineTexts);
    void setEntryText(int b, const QString& name, const QString& second, bool marked);
    void emptyButton(int b);
    void setChoice(const QString& text);
    QString markedNames() const;
    QList<VirtualButton*> bottomButtons() const;

    NSSelectDlg* m_upViewController = nullptr; // not owned
    std::shared_ptr<NSATreeClass> m_treeValue;
    int m_tagValue = 0;
    bool m_bmultiValue = false;
    QString m_writeTextValue = QStringLiteral("");
    int m_posValue = 0;
    int m_parentValue = 0;
    int m_pageValue = 0;
    int m_maxpageValue = -1;
    std::unique_ptr<NSATreeClass> m_searchTreeValue;
    // Per search result, the index of its entry in m_tree.
    QList<int> m_searchSource;
    bool m_isSearchSel = false;
    int m_pendingSearches = 0;
    bool m_loaded = false;

    std::array<std::unique_ptr<VirtualButton>, kPageSize> m_btKeys;
    std::unique_ptr<VirtualButton> m_btUpKey, m_btPrevKey, m_btNextKey, m_btOKKey, m_btWriteKey;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_editstrLabel = nullptr;
    QString m_choiceText;
    QPointer<QLineEdit> m_writerField;
    ImageView* m_imBack = nullptr;
};
