#pragma once
// The numeric keypad: a small panel over the current screen on which the
// user types a number. It edits a text within the limits of the kind of
// number the owner asks for (NumberLimits: money, a quantity, a count): a key
// that would leave them is refused and the keypad says why in place of its
// title, and OK hands over only a text that keeps them. The owner (NSNumDlg)
// converts the text and checks its own rules, tells the values apart by the
// tag it set, and removes the keypad. The keys are skinned buttons over a
// background that carries the faces of the digit keys; the sign key is shown
// only where the owner lets it work.

#include "NumberLimits.h"
#include "TouchView.h"
#include "VirtualButton.h"

#include <QString>
#include <memory>

class ImageView;
class NSNumDlg;
class QLabel;

class UINumViewController : public TouchView {
    Q_OBJECT
public:
    static constexpr int kWidth = 315;
    static constexpr int kHeight = 463;

    explicit UINumViewController(QWidget* parent = nullptr);
    ~UINumViewController() override;

    // Set before the keypad is first shown: opening reads them.
    void setM_tag(int tag) { m_tagValue = tag; }
    int m_tag() const { return m_tagValue; }
    void setM_strNum(const QString& text);
    QString m_strNum() const { return m_strNumValue; }
    void setCanFuS(bool on) { m_canFuSValue = on; }
    // The kind of number typed (money when the owner says nothing).
    void setLimits(NumberLimits::Kind kind) { m_kind = kind; }
    NumberLimits::Kind limits() const { return m_kind; }
    bool canFuS() const { return m_canFuSValue; }
    void setS_title(const QString& title) { m_sTitle = title; }
    QString s_title() const { return m_sTitle; }
    void setUpViewController(NSNumDlg* owner) { m_upViewController = owner; }
    NSNumDlg* upViewController() const { return m_upViewController; }
    // Shows in the title label once the keypad has loaded.
    void setTitle(const QString& text);
    // Why a number of that kind is refused, in the user's language ("" for
    // Ok); also for the fields where a number is typed without the keypad.
    static QString refusalText(NumberLimits::Verdict verdict, NumberLimits::Kind kind);
    // The refusal of a number the tablet would make beyond the limits (a
    // quantity times a count): the same words as a key too many.
    static QString tooLargeText(NumberLimits::Kind kind) {
        return refusalText(NumberLimits::Verdict::TooManyDigits, kind);
    }

    bool isfirst() const { return m_isfirst; }
    bool isViewLoaded() const { return m_loaded; }
    // Places and builds the keypad (done on first show; idempotent).
    void loadView();
    // Places the keypad for the current overlay area; answers YES.
    bool shouldAutorotateToInterfaceOrientation(int orientation);

    QLabel* l_title() const { return m_lTitle; }
    // Why the last key or OK was refused; hidden until one is.
    QLabel* lb_refusal() const { return m_lbRefusal; }
    // The face of the sign key, there only while the key works.
    QLabel* signFace() const { return m_signFace; }
    QLabel* label() const { return m_label; }
    ImageView* im_back() const { return m_imBack; }
    VirtualButton* m_btn(int digit) const; // 0..9
    VirtualButton* m_btdot() const { return m_btdotKey.get(); }
    VirtualButton* m_btClear() const { return m_btClearKey.get(); }
    VirtualButton* m_btnBS() const { return m_btnBSKey.get(); }
    VirtualButton* m_btnOK() const { return m_btnOKKey.get(); }
    VirtualButton* m_btnCancel() const { return m_btnCancelKey.get(); }
    VirtualButton* m_btnFuS() const { return m_btnFuSKey.get(); }

protected:
    void showEvent(QShowEvent* e) override;
    void touchesBegan(const QPointF& pos, int tapCount) override;
    void touchesEnded(const QPointF& pos, int tapCount) override;

private:
    void place();
    void build();
    void addCharacter(const QString& c);
    void deleteOne();
    void changeSign();
    // Shows why `verdict` refuses the text; answers whether it did.
    bool refuse(NumberLimits::Verdict verdict);
    void clearRefusal();
    // The text in the number field, its font made smaller as it grows.
    void showNumber();
    QPixmap standInBackground() const;

    int m_tagValue = 0;
    QString m_strNumValue;
    bool m_isfirst = false;
    bool m_canFuSValue = false;
    NumberLimits::Kind m_kind = NumberLimits::Kind::Money;
    bool m_loaded = false;
    NSNumDlg* m_upViewController = nullptr; // not owned
    QString m_sTitle;

    QLabel* m_lTitle = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_lbRefusal = nullptr;
    QLabel* m_signFace = nullptr;
    ImageView* m_imBack = nullptr;
    std::unique_ptr<VirtualButton> m_digits[10];
    std::unique_ptr<VirtualButton> m_btdotKey, m_btClearKey, m_btnBSKey, m_btnOKKey, m_btnCancelKey, m_btnFuSKey;
};
