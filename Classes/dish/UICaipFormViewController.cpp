/*
 * Edits one dish line in place: quantity, portion or unit, price, methods, tastes, remark and
 * extra charge. An edit changes m_line or the m_methods and m_kouws trees, and showDish then
 * rewrites the labels and rebuilds the grid from them. A tab just sets m_tableType, which the
 * table's callbacks read to choose what the grid holds. Tap handlers go through isSubViewShow, so
 * while a keypad or selection dialog stands, a tap closes it and does nothing else. Keypad entries
 * come back through NumDlgOk, where the tag given to openKeypad decides which value is written.
 */
#include "UICaipFormViewController.h"

#include "AlertView.h"
#include "Animator.h"
#include "CaipFormConstants.h"
#include "CaipFormRules.h"
#include "DialogTags.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "ImageView.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "ScreenSize.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "TextUtil.h"
#include "UICaipViewController.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "ViewProps.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <cmath>
#include <utility>

using namespace CaipFormTab;

namespace {

// The keypad's and the selection dialog's fades share this duration.
constexpr int kFadeMs = 300;
const QColor kFormInk(0x5A, 0x2E, 0x1A);
// The grid's and the extra-charge button's titles: 90/255 grey.
const QColor kFormGridInk(90, 90, 90);

QString imageUrl(const QString& name) { return QStringLiteral("url(%1)").arg(NSServer::resourcePath(name)); }

// Interaction is switched off so that a press on a label belongs to the form, which needs it to
// start a swipe.
QLabel* formLabel(QWidget* parent, const char* name, const QFont& font, Qt::Alignment align) {
    auto* l = new FitLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    l->setAlignment(align);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kFormInk);
    l->setPalette(p);
    ViewProps::setUserInteractionEnabled(l, false);
    return l;
}

// A tab (or grid entry) face: the chosen one wears the picture.
QString formFaceStyle(const QString& chosenImage, bool chosen, int fontPx, const QColor& ink,
                      const QColor& chosenInk) {
    // The rule stays open here: the branches below add the border and background, and the last
    // line closes the brace before the pressed colour.
    QString s = QStringLiteral("QPushButton{color:%1;font-size:%2px;font-weight:bold;border-radius:6px;")
                    .arg((chosen ? chosenInk : ink).name())
                    .arg(fontPx);
    // Without the picture file even a chosen face falls back to the plain border and background.
    if (chosen && ResourceImage::exists(chosenImage))
        s += QStringLiteral("border:none;border-image:%1;").arg(imageUrl(chosenImage));
    else
        s += QStringLiteral("border:1px solid #D9C3A0;background:#FFF9EE;");
    return s + QStringLiteral("}QPushButton:pressed{color:#B5472B;}");
}

} // namespace

// Builds the widgets and nothing more. The line is not read until viewDidLoad, so it can be set
// between construction and the first show.
UICaipFormViewController::UICaipFormViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("caipFormController"));
    buildViews();
}

UICaipFormViewController::~UICaipFormViewController() {
    // A summary label that stands on the parent is no child of the form and would outlive it, so
    // it is deleted by hand. As a child it goes with the form.
    if (tx_buttom->parentWidget() != this) delete tx_buttom;
    // The remark field must not report back into a form half gone.
    if (tf_require) tf_require->disconnect(this);
    // The overlays are children of overlayHost, not of the form, so they have to be taken down
    // here. One of them may be further up the call stack, hence deleteLater.
    for (QWidget* overlay : {static_cast<QWidget*>(m_num.data()), static_cast<QWidget*>(m_select.data())}) {
        if (!overlay) continue;
        overlay->hide();
        overlay->deleteLater();
    }
    // Until their deferred deletion the overlays still exist; without this they could report to a
    // form that is gone.
    if (m_num) m_num->setUpViewController(nullptr);
    if (m_select) m_select->setUpViewController(nullptr);
}

// Creation order matters, since a later sibling lies above an earlier one: the background comes
// first, and the transparent keys bt_shul2 and bt_changePrice come after the labels they cover.
void UICaipFormViewController::buildViews() {
    im_back = new ImageView(this);
    im_back->setObjectName(QStringLiteral("im_back"));

    const QString capStyle =
        QStringLiteral("QPushButton{border:none;background:transparent;color:#5A2E1A;font-size:19px;font-weight:bold;}");
    bt_shul = FitButton::named(this, "bt_shul");
    bt_shul->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #C9A27A;border-radius:6px;background:#FFF7E8;"
                                          "color:#5A2E1A;font-size:18px;font-weight:bold;}"
                                          "QPushButton:pressed{background:#F3E2C4;}"));
    bt_danw = FitButton::named(this, "bt_danw");
    bt_danw->setStyleSheet(capStyle);
    // A caption only: its touches are the form's.
    ViewProps::setUserInteractionEnabled(bt_danw, false);

    const QString roundKey = QStringLiteral(
        "QPushButton{border:none;border-radius:8px;background:#B5472B;color:white;font-size:26px;font-weight:bold;}"
        "QPushButton:pressed{background:#8E3520;}");
    bt_del = FitButton::named(this, "bt_del");
    bt_del->setText(QStringLiteral("−"));
    bt_del->setStyleSheet(roundKey);
    bt_add = FitButton::named(this, "bt_add");
    bt_add->setText(QStringLiteral("+"));
    bt_add->setStyleSheet(roundKey);

    tx_Num = formLabel(this, "tx_Num", PlatformFont::boldSystem(24), Qt::AlignCenter);
    tx_Num->setStyleSheet(QStringLiteral("background:white;border:1px solid #D9C3A0;border-radius:6px;"));
    tx_Unit = formLabel(this, "tx_Unit", PlatformFont::system(16), Qt::AlignLeft | Qt::AlignVCenter);
    tx_Unit->hide(); // the summary and the unit buttons tell the unit
    // An invisible key over tx_Num. A tap on the number itself therefore edits the second
    // quantity, through tiaoz, while bt_shul edits the first.
    bt_shul2 = FitButton::named(this, "bt_shul2");
    bt_shul2->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));

    // The background is transparent so that the marker iv_Units, which lies under these buttons,
    // shows through the chosen one.
    const QString portionStyle = QStringLiteral(
        "QPushButton{border:1px solid #D9C3A0;border-radius:6px;background:transparent;color:#5A2E1A;"
        "font-size:20px;font-weight:bold;}QPushButton:pressed{color:#B5472B;}");
    bt_UnitsL = FitButton::named(this, "bt_UnitsL");
    bt_UnitsZ = FitButton::named(this, "bt_UnitsZ");
    bt_UnitsD = FitButton::named(this, "bt_UnitsD");
    for (QPushButton* b : {bt_UnitsL, bt_UnitsZ, bt_UnitsD}) b->setStyleSheet(portionStyle);

    tx_danj = formLabel(this, "tx_danj", PlatformFont::boldSystem(19), Qt::AlignLeft | Qt::AlignVCenter);
    tx_Price = formLabel(this, "tx_Price", PlatformFont::boldSystem(26), Qt::AlignLeft | Qt::AlignVCenter);
    tx_Price->setStyleSheet(QStringLiteral("color:#B02A1A;"));
    // An invisible key over the price caption and the price, which as labels take no taps
    // themselves.
    bt_changePrice = FitButton::named(this, "bt_changePrice");
    bt_changePrice->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));

    bt_Zuof = FitButton::named(this, "bt_Zuof");
    bt_Kouw = FitButton::named(this, "bt_Kouw");
    bt_Spec = FitButton::named(this, "bt_Spec");
    bt_Units = FitButton::named(this, "bt_Units");

    tb_zuofkw = new TableView(this);
    tb_zuofkw->setObjectName(QStringLiteral("tb_zuofkw"));
    tb_zuofkw->setSeparatorStyle(TableView::SeparatorStyle::None);
    tb_zuofkw->setRowHeight(kRowHeight);
    tb_zuofkw->setFrameStyle(0);
    // A hidden parent on which the grid's buttons and the remark field are made before a cell
    // shows them.
    m_gridHome = new QWidget(this);
    m_gridHome->hide();

    // In landscape the summary lies below the form's frame, where a child
    // would be cut off: it lives on the detail screen, beside the form.
    tx_buttom = formLabel(parentWidget() ? parentWidget() : this, "tx_buttom", PlatformFont::system(16),
                          Qt::AlignLeft | Qt::AlignVCenter);
    tx_buttom->setIndent(8);

    connect(bt_shul, &QPushButton::clicked, this, [this] { OnButtonShul(); });
    connect(bt_del, &QPushButton::clicked, this, [this] { shulDel(); });
    connect(bt_add, &QPushButton::clicked, this, [this] { shulAdd(); });
    connect(bt_shul2, &QPushButton::clicked, this, [this] { tiaoz(); });
    connect(bt_UnitsL, &QPushButton::clicked, this, [this] { unitsL(); });
    connect(bt_UnitsZ, &QPushButton::clicked, this, [this] { unitsZ(); });
    connect(bt_UnitsD, &QPushButton::clicked, this, [this] { unitsD(); });
    // changePrice has two overloads. The one without a unit opens the keypad; the other applies a
    // portion's price to the line.
    connect(bt_changePrice, &QPushButton::clicked, this, [this] { changePrice(); });
    connect(bt_Zuof, &QPushButton::clicked, this, [this] { OnButtonZf(); });
    connect(bt_Kouw, &QPushButton::clicked, this, [this] { OnButtonKouw(); });
    connect(bt_Spec, &QPushButton::clicked, this, [this] { OnButtonSpec(); });
    connect(bt_Units, &QPushButton::clicked, this, [this] { OnButtonUnits(); });
}

// ---- lifecycle and layout ---------------------------------------------------------------

void UICaipFormViewController::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A summary label on the parent does not follow the form's visibility, so showEvent and
    // hideEvent switch it along by hand.
    if (tx_buttom->parentWidget() != this) tx_buttom->show();
    // viewDidLoad gives up without setting m_loaded while there is no line, so a later show tries
    // again.
    if (!m_loaded) viewDidLoad();
}

void UICaipFormViewController::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (tx_buttom->parentWidget() != this) tx_buttom->hide();
}

// First filling of the form, done once. The layout must come first because addUnitsButton places
// the marker on the frame of bt_UnitsL, and the dish must be fetched before it because the dish
// decides whether there are portions at all.
void UICaipFormViewController::viewDidLoad() {
    if (m_loaded || !m_line) return;
    m_loaded = true;
    showInterface();
    const auto db = NSServer::getCaipDB();
    // Without a database m_caipValue stays null; the code that reads the dish's own fields checks
    // for that.
    m_caipValue = db ? db->GetCaipFromID(m_line->m_strCaipID()) : CaipPtr();
    tb_zuofkw->setDataSource(this);
    addUnitsButton();
    const QString unit = m_line->m_strUnits;
    // The marker starts on bt_UnitsL, so the line's own portion is applied as if tapped, which
    // moves the marker and runs the price rule. For a dish without portions these calls return
    // early in portion.
    if (unit == CaipPortion::kRegular) unitsL();
    else if (unit == CaipPortion::kMedium) unitsZ();
    else if (unit == CaipPortion::kLarge) unitsD();
    // Opens the methods tab and, through showDish, fills the labels and the grid for the first
    // time.
    OnButtonZf();
}

// Lays out everything for the present orientation and sets the captions again. It may be called
// repeatedly, as on each rotation. The form's own frame is set first because pos() and rect() are
// used further down.
void UICaipFormViewController::showInterface() {
    const bool landscape = NSServer::getIsHengB();
    auto place = [landscape](QWidget* w, QRect l, QRect p) { w->setGeometry(landscape ? l : p); };
    place(this, {26, 349, 973, 314}, {24, 680, 719, 237});
    place(bt_shul, {710, 13, 61, 39}, {7, 14, 60, 41});
    place(bt_del, {773, 13, 49, 39}, {71, 12, 46, 44});
    place(tx_Num, {821, 13, 61, 39}, {125, 13, 118, 41});
    place(bt_add, {881, 13, 49, 39}, {251, 13, 48, 39});
    // Must follow the placing of tx_Num, whose frame it copies. In the same way tx_Unit is put
    // just below the number further down.
    bt_shul2->setGeometry(tx_Num->geometry());
    place(bt_danw, {711, 79, 57, 40}, {323, 13, 46, 40});
    place(bt_UnitsL, {773, 79, 47, 39}, {377, 12, 49, 43});
    place(bt_UnitsZ, {827, 79, 47, 39}, {434, 12, 49, 43});
    place(bt_UnitsD, {879, 79, 47, 39}, {486, 12, 49, 43});
    place(tx_danj, {713, 140, 47, 40}, {556, 13, 47, 40});
    place(tx_Price, {760, 140, 168, 40}, {611, 13, 95, 40});
    // One touch area spans the caption and the price: in landscape it runs from 713, the left edge
    // of tx_danj, to 928, the right edge of tx_Price (760 + 168).
    place(bt_changePrice, {713, 140, 928 - 713, 40}, {556, 13, 155, 42});
    place(bt_Zuof, {10, 201, 102, 34}, {6, 64, 105, 37});
    place(bt_Kouw, {115, 201, 102, 34}, {111, 64, 105, 37});
    place(bt_Spec, {220, 201, 102, 34}, {215, 64, 105, 37});
    place(bt_Units, {325, 201, 102, 34}, {319, 64, 105, 37});
    place(tb_zuofkw, {10, 234, 951, 70}, {7, 98, 705, 105});
    const QRect summary = landscape ? QRect(10, 305, 951, 21) : QRect(7, 211, 588, 21);
    // The frame is given in the form's coordinates, so on the parent it is shifted by the form's
    // position. In landscape (10, 305) plus (26, 349) puts the label at (36, 654), and its 21
    // pixels end at 675, below the form's bottom edge at 663.
    tx_buttom->setGeometry(tx_buttom->parentWidget() == this ? summary : summary.translated(pos()));
    tx_buttom->setStyleSheet(landscape ? QStringLiteral("background:rgba(255,253,248,240);border:1px solid #D9C3A0;"
                                                        "border-radius:8px;")
                                       : QString());
    tx_Unit->setGeometry(tx_Num->geometry().translated(0, tx_Num->height()));
    im_back->setGeometry(rect());

    const QString back = ResourceImage::interfaceName(landscape ? 58 : 40);
    if (ResourceImage::exists(back)) im_back->setImage(ResourceImage::load(back));
    // In landscape the panel leaves the picture above its tabs free: touches
    // there reach the picture.
    setMask(landscape ? QRegion(0, 192, 973, 112) + QRegion(690, 6, 283, 192) : QRegion(rect()));

    // The portion buttons have just moved, so the marker is put back under the line's portion.
    // With a unit that is no portion it keeps its frame.
    if (iv_Units) {
        if (QPushButton* b = portionButton(m_line ? m_line->m_strUnits : QString())) iv_Units->setGeometry(b->geometry());
    }
    bt_shul->setText(langText("shul"));
    bt_danw->setText(langText("danw"));
    bt_Zuof->setText(langText("zuof"));
    bt_Kouw->setText(langText("kouw"));
    bt_Spec->setText(langText("spec"));
    bt_Units->setText(langText("units"));
    tx_danj->setText(langText("danj"));
    // Repaints the tab faces for the tab already chosen; the grid is left alone.
    setTab(m_tableType);
}

// Redraws the form from the line and the two trees, and also writes to the line: the methods'
// surcharge is worked out here. A change to the methods therefore does not reach m_fPrice2 until
// showDish has run, so handlers call it after their edit.
void UICaipFormViewController::showDish() {
    if (!m_line) return;
    NSDishClass& line = *m_line;
    tx_Num->setText(TextUtil::fmtNum(line.m_fQuantity));
    tx_Unit->setText(line.m_strUnits);
    const bool showPrices = NSServer::getIsShowBigMoney();
    // Hidden prices win over everything else. Next, a line still waiting for its price shows a
    // caption in place of a number.
    if (!showPrices) tx_Price->setText(QString(""));
    else if (line.awaitsPrice()) tx_Price->setText(QStringLiteral("时价"));
    else tx_Price->setText(line.m_strPrice + langText("yuan"));

    const auto db = NSServer::getCaipDB();
    // Without a methods tree the surcharge is reset to zero, so that no earlier one stays on the
    // line.
    line.m_fPrice2 = m_methods ? CaipFormRules::surcharge(line, *m_methods, db.get()) : Money();
    const QString methods = m_methods ? CaipFormRules::methodText(*m_methods) : QString();
    const QString tastes = m_kouws ? CaipFormRules::tasteText(*m_kouws) : QString();
    const QString free = line.CreateKouwString(*NSServer::getMenuLookup());
    // Methods come first, then the chosen tastes, then the taste text the line itself yields.
    const QString combined = CaipFormRules::joined(methods, CaipFormRules::joined(tastes, free));
    // Without a dish controller the summary is reckoned with a factor of 1.
    tx_buttom->setText(CaipFormRules::summary(line, combined, showPrices, langText("yuan"),
                                              m_caipController ? m_caipController->componentsMadeFor() : 1.0f));

    // The old buttons must go before the reload: cellForRow reuses a button it finds under the
    // same tag, and would otherwise keep the last tab's titles and click handlers.
    clearGrid();
    tb_zuofkw->reloadData();
    // fillRemarkRow raises this flag when it makes a new remark field. Taking and clearing it in
    // one step gives the field the focus once, not on each redraw.
    if (std::exchange(m_beginRemark, false) && tf_require) tf_require->becomeFirstResponder();
}

// Open overlays are told of the turn first, then the form lays itself out, reading the orientation
// from NSServer rather than from the argument. Typing in the remark field ends, and each
// orientation is accepted.
bool UICaipFormViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (m_num) m_num->shouldAutorotateToInterfaceOrientation(orientation);
    if (m_select) m_select->shouldAutorotateToInterfaceOrientation(orientation);
    showInterface();
    textFieldShouldReturn();
    return true;
}

// The dish controller is preferred as the overlays' parent, then the form's own parent. The result
// can be null, and both openers then do nothing.
QWidget* UICaipFormViewController::overlayHost() const {
    return m_caipController ? static_cast<QWidget*>(m_caipController) : parentWidget();
}

// Tells whether a keypad or selection dialog stands and, unless `keep` is set, starts fading it
// out. Typing in the remark field is ended in either case, which may save the remark and redraw
// the form. The pointer is not cleared until animationFinish, so taps during the fade still get
// true and are swallowed.
bool UICaipFormViewController::isSubViewShow(bool keep) {
    textFieldShouldReturn();
    if (m_num) {
        if (!keep) {
            Animator::animate(CaipFormAnimation::kShulBack, kFadeMs, {Animator::alpha(m_num, 0.0)}, this,
                              [this](const QString& name, bool) { animationFinish(name); });
        }
        return true;
    }
    if (m_select) {
        if (!keep)
            Animator::animate(CaipFormAnimation::kSelectBack, kFadeMs, {Animator::alpha(m_select, 0.0)}, this,
                              [this](const QString& name, bool) { animationFinish(name); });
        return true;
    }
    return false;
}

// Takes down the overlay whose fade-out has ended, told apart by the animation's name. The member
// is cleared first, so from then on isSubViewShow reports the form as free, and the back pointer
// is cut so that the overlay cannot call the form while it awaits deletion.
void UICaipFormViewController::animationFinish(const QString& name) {
    // The overlays' own handlers may still be running: deleteLater.
    if (name == CaipFormAnimation::kShulBack && m_num) {
        UINumViewController* num = m_num.data();
        m_num.clear();
        num->setUpViewController(nullptr);
        num->hide();
        num->deleteLater();
    } else if (name == CaipFormAnimation::kSelectBack && m_select) {
        UISelectViewController* dlg = m_select.data();
        m_select.clear();
        dlg->setUpViewController(nullptr);
        dlg->hide();
        dlg->deleteLater();
    }
}

UINumViewController* UICaipFormViewController::numController() const { return m_num; }
UISelectViewController* UICaipFormViewController::selectController() const { return m_select; }

// ---- tabs --------------------------------------------------------------------------------

void UICaipFormViewController::setTab(int tab) {
    m_tableType = tab;
    const QString chosen = ResourceImage::interfaceName(48);
    // The order must match the tab numbers, which count from 1: the second button, at i = 1, wears
    // the chosen face when tab is 2.
    const QList<QPushButton*> tabs{bt_Zuof, bt_Kouw, bt_Spec, bt_Units};
    for (int i = 0; i < tabs.size(); ++i)
        tabs[i]->setStyleSheet(formFaceStyle(chosen, i + 1 == tab, 18, kFormInk, Qt::white));
}

// While an overlay stands, this tap closes it and the tab does not change; the other three tabs do
// the same.
void UICaipFormViewController::OnButtonZf() {
    if (isSubViewShow(false)) return;
    setTab(kMethods);
    showDish();
}

void UICaipFormViewController::OnButtonKouw() {
    if (isSubViewShow(false)) return;
    setTab(kTastes);
    showDish();
    // The tab's grid is drawn first; when the database sets hasKouwC, the dialog opens on top of
    // it. Otherwise the tastes are chosen in the grid alone.
    if (const auto db = NSServer::getCaipDB(); db && db->hasKouwC) openTasteDialog();
}

void UICaipFormViewController::OnButtonSpec() {
    if (isSubViewShow(false)) return;
    setTab(kRemark);
    showDish();
}

void UICaipFormViewController::OnButtonUnits() {
    if (isSubViewShow(false)) return;
    setTab(kUnits);
    showDish();
}

// ---- portions, units, quantities and price ---------------------------------------------------

void UICaipFormViewController::addUnitsButton() {
    // A dish sold in portions gets three captioned buttons and a marker. For any other dish the
    // middle button just shows its unit, and portion ignores taps on all three.
    if (CaipFormRules::isPortionDish(m_caipValue.get())) {
        bt_UnitsL->setText(CaipPortion::kRegular);
        bt_UnitsD->setText(CaipPortion::kLarge);
        bt_UnitsZ->setText(CaipPortion::kMedium);
        auto* marker = new ImageView(ResourceImage::load(ResourceImage::interfaceName(31)), this);
        marker->setObjectName(QStringLiteral("iv_Units"));
        marker->setGeometry(bt_UnitsL->geometry());
        // Above the background, under the buttons.
        marker->stackUnder(bt_shul);
        // The form is already visible at this point, and a child added to a visible widget stays
        // hidden until it is shown.
        marker->show();
        iv_Units = marker;
    } else {
        bt_UnitsZ->setText(m_caipValue ? m_caipValue->m_strDanw : QString());
        // Untitled, they only take their (idle) taps.
        for (QPushButton* b : {bt_UnitsL, bt_UnitsD}) b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    }
}

// Null stands for a unit that is none of the three portions, so callers have to check before they
// use the button's frame.
QPushButton* UICaipFormViewController::portionButton(const QString& unit) const {
    if (unit == CaipPortion::kRegular) return bt_UnitsL;
    if (unit == CaipPortion::kMedium) return bt_UnitsZ;
    if (unit == CaipPortion::kLarge) return bt_UnitsD;
    return nullptr;
}

void UICaipFormViewController::unitsL() { portion(CaipPortion::kRegular); }
void UICaipFormViewController::unitsZ() { portion(CaipPortion::kMedium); }
void UICaipFormViewController::unitsD() { portion(CaipPortion::kLarge); }

// Applies a portion to the line and slides the marker to it. Dishes without portions leave here
// untouched.
void UICaipFormViewController::portion(const QString& unit) {
    if (isSubViewShow(false) || !m_line) return;
    if (!CaipFormRules::isPortionDish(m_caipValue.get())) return;
    // Kept from before the change, because the slide's duration depends on both the old and the
    // new portion.
    const QString before = m_line->m_strUnits;
    changePrice(unit);
    // The marker shows the portion the line has: a portion the unit list
    // lacks changes nothing, and the marker stays.
    QPushButton* target = portionButton(m_line->m_strUnits);
    if (iv_Units && target && Animator::frameOf(iv_Units) != target->geometry())
        Animator::animate(CaipFormAnimation::kPortion, CaipFormRules::markerSlideMs(before, m_line->m_strUnits),
                          {Animator::frame(iv_Units, target->geometry())});
    showDish();
}

// Hands the line, the dish and the two server settings to CaipFormRules, which does the actual
// pricing. The portion handler ignores the result and reads the unit back from the line instead.
bool UICaipFormViewController::changePrice(const QString& unit) {
    if (!m_line) return false;
    return CaipFormRules::changePrice(*m_line, m_caipValue.get(), unit, NSServer::getFMIDSTYLE(),
                                      NSServer::getFBIGSTYLE());
}

// Takes a unit from the line's own list; the index counts from 0, unlike those of methods and
// tastes. The dish controller redraws too, since it shows the same line.
void UICaipFormViewController::didSelectUnits(int index) {
    if (isSubViewShow(false) || !m_line) return;
    NSDishClass& line = *m_line;
    if (index < 0 || index >= line.m_muNameArray.size()) return;
    // value() yields an empty string past the end of the list. With three names and two prices,
    // index 2 changes the unit and leaves the price as it was.
    if (const QString price = line.m_muPriceArray.value(index); !price.isEmpty()) line.m_strPrice = price;
    line.m_strUnits = line.m_muNameArray[index];
    showDish();
    if (m_caipController) m_caipController->showDish();
}

void UICaipFormViewController::changePrice() {
    if (isSubViewShow(false) || !m_line) return;
    // A line with m_iPrice at 0 has a fixed price here: the tap opens no keypad.
    if (m_line->m_iPrice == 0) return;
    openKeypad(CaipFormTag::kPrice, m_line->m_strPrice, false, langText("danj"));
}

void UICaipFormViewController::OnButtonShul() {
    if (isSubViewShow(false) || !m_line) return;
    openKeypad(CaipFormTag::kQuantity, TextUtil::fmtNum(m_line->m_fQuantity), false, m_line->m_strCaipName);
}

void UICaipFormViewController::shulAdd() {
    if (isSubViewShow(false) || !m_line) return;
    // The plus obeys the keypad's limits.
    if (!NumberLimits::holds(m_line->m_fQuantity + 1.0f, NumberLimits::Kind::Quantity)) return;
    m_line->m_fQuantity += 1.0f;
    showDish();
}

void UICaipFormViewController::shulDel() {
    if (isSubViewShow(false) || !m_line) return;
    // Keeps the quantity from falling below zero: 1 goes down to 0, 1.5 to 0.5, and 0.5 stays.
    if (m_line->m_fQuantity < 1.0f) return;
    m_line->m_fQuantity -= 1.0f;
    showDish();
}

void UICaipFormViewController::tiaoz() {
    if (isSubViewShow(false) || !m_line) return;
    openKeypad(CaipFormTag::kSecondQuantity, TextUtil::fmtNum(m_line->m_fQuantity2), false, langText("caipf1"));
}

// ---- methods, tastes, remark and extra charge ---------------------------------------------------

void UICaipFormViewController::didSelectZuof(int index) {
    if (isSubViewShow(false) || !m_methods) return;
    NSATreeClass& methods = *m_methods;
    if (index < 1 || index >= methods.m_length) return;
    const bool several = m_caipValue && m_caipValue->m_iMultizuof != 0;
    if (CaipFormRules::chooseMethod(methods, index, several) == CaipFormRules::MethodChoice::AskCount) {
        // The keypad hands back a tag and a number but no row, so the row is remembered here for
        // NumDlgOk.
        m_changeZuoShulRow = index;
        // A method without a count yet is offered with 1.
        const QString count = methods.m_str1[index];
        openKeypad(CaipFormTag::kMethodCount, count.isEmpty() ? QStringLiteral("1") : count, false,
                   methods.m_name[index]);
        // With several methods allowed the redraw is left to NumDlgOk, which marks the row once
        // the count is confirmed. Otherwise the grid is redrawn at once, behind the keypad.
        if (several) return;
    }
    showDish();
}

void UICaipFormViewController::didSelectKouw(int index) {
    if (isSubViewShow(false)) return;
    if (!m_kouws) return;
    NSATreeClass& tastes = *m_kouws;
    if (index < 1 || index >= tastes.m_length) return;
    if (tastes.GetChildNumber(index) > 0) return; // a category
    // A second tap takes the taste off again. Unlike with methods, the other tastes are not
    // touched.
    tastes.m_uint[index] = tastes.m_uint[index] == 1 ? 0 : 1;
    showDish();
}

// Opens the dialog on the form's taste tree; the choice comes back through SelectDlgOk or is
// dropped by SelectDlgCancel.
void UICaipFormViewController::openTasteDialog() {
    QWidget* host = overlayHost();
    if (!m_kouws || !host || !m_line) return;
    m_select = UISelectViewController::openTastes(host, this, *m_kouws, m_line->m_strCaipName, kFadeMs);
}

// The tree and the tag are read before the dialog is sent away, as its pointer is cleared when the
// fade ends. The shared pointer keeps the chosen tree alive until it has been copied into the
// form's own.
void UICaipFormViewController::SelectDlgOk() {
    if (!m_select) return;
    const std::shared_ptr<NSATreeClass> chosen = m_select->m_tree();
    const int tag = m_select->m_tag();
    isSubViewShow(false);
    if (tag == SelectTag::kTastes && chosen) {
        if (m_kouws) m_kouws->copy(*chosen);
    }
    showDish();
}

void UICaipFormViewController::SelectDlgCancel() { isSubViewShow(false); }

// Ends the typing if there is any. The field's editingEnded signal then leads to
// textFieldDidEndEditing, which puts the text on the line.
bool UICaipFormViewController::textFieldShouldReturn() {
    if (tf_require && tf_require->isEditing()) tf_require->resign();
    return true;
}

void UICaipFormViewController::textFieldDidEndEditing() {
    if (!m_line || !tf_require) return;
    // The former remark is taken off the line before the new one goes on; otherwise each edit
    // would add one more.
    m_line->DelKouwID(m_line->GetKouwDefine(*NSServer::getMenuLookup()));
    const QString text = tf_require->text();
    m_lastRemark = text;
    m_line->AddKouwID(text + u',');
    showDish();
}

void UICaipFormViewController::OnButtonJiaj() {
    textFieldShouldReturn();
    if (isSubViewShow(false) || !m_line) return;
    // A custom dish's extra charge is the one entry for which the keypad may get the sign key; the
    // other callers of openKeypad pass false.
    const bool custom = m_caipValue && m_caipValue->m_bCustom;
    openKeypad(CaipFormTag::kExtraCharge, m_line->m_fPrice3.text(), custom, langText("caipf7"));
}

// ---- keypads and alerts -----------------------------------------------------------------------

void UICaipFormViewController::openKeypad(int tag, const QString& preset, bool signKey, const QString& title) {
    QWidget* host = overlayHost();
    if (!host) return;
    auto* num = new UINumViewController(host);
    num->setObjectName(QStringLiteral("numController"));
    num->setUpViewController(this);
    num->setM_tag(tag);
    num->setM_strNum(preset);
    num->setCanFuS(signKey);
    num->setLimits(tag == CaipFormTag::kPrice || tag == CaipFormTag::kExtraCharge ? NumberLimits::Kind::Money
                                                                                  : NumberLimits::Kind::Quantity);
    num->setS_title(title);
    m_num = num;
    // Starts invisible, so that it does not flash up at full strength before the fade in.
    ViewProps::setAlpha(num, 0.0);
    num->show();
    num->raise();
    // This animation has no name and no handler, so its end does not reach animationFinish, which
    // removes overlays.
    Animator::animate(QString(), kFadeMs, {Animator::alpha(num, 1.0)});
}

// Shows the reason above the whole window. The keypad is not closed, so the entry can be
// corrected.
void UICaipFormViewController::refuse(const QString& message) {
    auto* alert = new AlertView(langText("tishi"), message, this, langText("onok"), {}, window());
    alert->show();
}

// Checks the keypad's entry, stores it by tag, then closes the keypad and redraws. A refused entry
// returns before anything is written to the line or the trees.
void UICaipFormViewController::NumDlgOk() {
    if (!m_num || !m_line) return;
    const int tag = m_num->m_tag();
    const QString entry = m_num->m_strNum();
    switch (CaipFormRules::refusal(tag, entry, m_num->canFuS())) {
    case CaipFormRules::Refusal::None: break;
    case CaipFormRules::Refusal::Count: refuse(langText("caipf5")); return;
    case CaipFormRules::Refusal::ExtraCharge: refuse(langText("caipf4")); return;
    case CaipFormRules::Refusal::Price: refuse(langText("caipf3")); return;
    }
    // Used for the two quantities alone. The price and a method's count are kept as the typed
    // text, and the extra charge is turned into Money straight from the text, without passing
    // through a float.
    const float value = TextUtil::floatValue(entry);
    switch (tag) {
    case CaipFormTag::kMethodCount:
        // The row was noted when the keypad opened, so it is checked against the tree again.
        // Confirming a count also chooses the method.
        if (m_methods && m_changeZuoShulRow >= 1 && m_changeZuoShulRow < m_methods->m_length) {
            m_methods->m_uint[m_changeZuoShulRow] = 1;
            m_methods->m_str1[m_changeZuoShulRow] = entry;
        }
        break;
    case CaipFormTag::kExtraCharge: m_line->m_fPrice3 = Money::fromText(entry); break;
    case CaipFormTag::kPrice:
        m_line->m_strPrice = entry;
        // The dish controller shows this price too and has to redraw.
        if (m_caipController) m_caipController->showDish();
        break;
    case CaipFormTag::kSecondQuantity: m_line->m_fQuantity2 = value; break;
    // The ordinary quantity lands here. A new keypad tag without a case of its own would overwrite
    // it.
    default: m_line->m_fQuantity = value; break;
    }
    isSubViewShow(false);
    // After a method count this also renews the surcharge on the line.
    showDish();
}

void UICaipFormViewController::NumDlgCancel() { isSubViewShow(false); }

// The refusals have a single button, so there is no answer to act on.
void UICaipFormViewController::alertView(QWidget*, int) {}

// ---- the grid ---------------------------------------------------------------------------------

void UICaipFormViewController::clearGrid() {
    for (QPushButton* b : std::as_const(m_gridButtons)) {
        b->hide();
        b->deleteLater(); // its own click may be what rebuilds the grid
    }
    m_gridButtons.clear();
    // On the remark tab the field and the extra-charge button outlive a redraw, so that typing is
    // not cut off. Leaving the tab drops them, and the next visit makes a new field, which takes
    // the focus again.
    if (m_tableType != kRemark) {
        if (tf_require) {
            TextField* f = tf_require.data();
            // The pointer is cleared and the signals are cut before hiding, because a field that
            // loses its focus by being hidden could otherwise report the end of editing in the
            // middle of this redraw.
            tf_require.clear();
            f->disconnect(this);
            f->hide();
            f->deleteLater();
        }
        if (bt_jiaj) {
            QPushButton* b = bt_jiaj.data();
            bt_jiaj.clear();
            b->hide();
            b->deleteLater();
        }
    }
}

int UICaipFormViewController::numberOfRows(TableView&, int) {
    switch (m_tableType) {
    case kRemark: return 1;
    // Entry 0 of the tree is left out of the grid, hence the minus one; the same holds for tastes.
    // Units below use their whole list, which starts at 0.
    case kMethods: return m_methods ? CaipFormRules::rows(m_methods->m_length - 1, kMethodsPerRow) : 0;
    case kTastes: {
        return m_kouws ? CaipFormRules::rows(m_kouws->m_length - 1, kEntriesPerRow) : 0;
    }
    case kUnits: return m_line ? CaipFormRules::rows(int(m_line->m_muNameArray.size()), kEntriesPerRow) : 0;
    default: return 0;
    }
}

// Finds a button already made since the last clearGrid. Null tells cellForRow to make one.
QPushButton* UICaipFormViewController::gridButton(int tag) const {
    for (QPushButton* b : m_gridButtons)
        if (b->property("tag").toInt() == tag) return b;
    return nullptr;
}

// `tag` is the entry's index in its tree or list and is also part of the object name: method 3
// becomes "zuof3". The button starts on the hidden home and is listed in m_gridButtons so that
// clearGrid can drop it.
QPushButton* UICaipFormViewController::makeGridButton(int tag, const QString& title, const QRect& frame,
                                                      const QString& kind) {
    auto* b = new FitButton(m_gridHome);
    b->setObjectName(kind + QString::number(tag));
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("tag", tag);
    b->setText(title);
    b->setGeometry(frame);
    m_gridButtons << b;
    return b;
}

// The ink is the same either way, so the choice is told by the picture alone.
void UICaipFormViewController::markGridButton(QPushButton* b, bool chosen) {
    b->setStyleSheet(formFaceStyle(ResourceImage::interfaceName(49), chosen, 17, kFormGridInk, kFormGridInk));
}

// Builds one row for the current tab. Buttons are kept between calls and found again by tag, so
// when the table asks for a row twice there are no duplicates. Title and cost are set when a
// button is made; the chosen face is renewed on each call.
std::unique_ptr<TableViewCell> UICaipFormViewController::cellForRow(TableView&, const IndexPath& path) {
    auto cell = std::make_unique<TableViewCell>();
    cell->setObjectName(QStringLiteral("SimpleTableIdentifier"));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    const int r = path.row;
    if (m_tableType == kRemark) {
        fillRemarkRow(*cell);
    } else if (m_tableType == kMethods && m_methods) {
        const NSATreeClass& methods = *m_methods;
        for (int c = 1; c <= kMethodsPerRow; ++c) {
            // Columns count from 1, so row 0 begins at entry 1 and skips entry 0.
            const int i = kMethodsPerRow * r + c;
            if (i >= methods.m_length) break;
            QPushButton* b = gridButton(i);
            if (!b) {
                const CaipFormRules::Method m = CaipFormRules::method(methods, i);
                const QString cost = m_line ? CaipFormRules::methodCost(*m_line, m, NSServer::getCaipDB().get(),
                                                                        langText("yuan"))
                                            : QString();
                b = makeGridButton(i, CaipFormRules::methodTitle(m.name, cost),
                                   QRect(140 * c - 138, 1, 138, 34), QStringLiteral("zuof"));
                // The index is captured by value, so each button keeps its own after the loop has
                // moved on.
                connect(b, &QPushButton::clicked, this, [this, i] { didSelectZuof(i); });
            }
            markGridButton(b, methods.m_uint[i] == 1);
            cell->placeView(b, m_gridHome);
        }
    } else if (m_tableType == kTastes) {
        if (m_kouws) {
            const NSATreeClass& tastes = *m_kouws;
            for (int c = 1; c <= kEntriesPerRow; ++c) {
                const int i = kEntriesPerRow * r + c;
                if (i >= tastes.m_length) break;
                QPushButton* b = gridButton(i);
                if (!b) {
                    b = makeGridButton(i, CaipFormRules::tasteTitle(tastes.m_name[i], tastes.m_state[i]),
                                       QRect(110 * c - 90, 1, 106, 34), QStringLiteral("kouw"));
                    connect(b, &QPushButton::clicked, this, [this, i] { didSelectKouw(i); });
                }
                markGridButton(b, tastes.m_uint[i] == 1);
                cell->placeView(b, m_gridHome);
            }
        }
    } else if (m_tableType == kUnits && m_line) {
        const NSDishClass& line = *m_line;
        for (int c = 0; c < kEntriesPerRow; ++c) {
            // Columns count from 0 here because the unit list has no entry to skip. The frames
            // still match those of the tastes: 110 * 0 + 20 and 110 * 1 - 90 both give 20.
            const int i = kEntriesPerRow * r + c;
            if (i >= line.m_muNameArray.size()) break;
            QPushButton* b = gridButton(i);
            if (!b) {
                b = makeGridButton(i, line.m_muNameArray[i], QRect(110 * c + 20, 1, 106, 34), QStringLiteral("units"));
                connect(b, &QPushButton::clicked, this, [this, i] { didSelectUnits(i); });
            }
            // The line holds its unit's name and not an index, so the names are compared.
            markGridButton(b, line.m_muNameArray[i] == line.m_strUnits);
            cell->placeView(b, m_gridHome);
        }
    }
    return cell;
}

// Fills the remark tab's single row. The field and the button are made on the first call of a
// visit and reused afterwards; their contents are brought up to date each time.
void UICaipFormViewController::fillRemarkRow(TableViewCell& cell) {
    // Has to be noted before the field is made, because the last step asks whether this call made
    // it.
    const bool fresh = !tf_require;
    if (fresh) {
        auto* f = new TextField(m_gridHome);
        f->setObjectName(QStringLiteral("tf_require"));
        f->setGeometry(9, 3, 500, 31);
        f->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        f->setBorder(TextField::Border::RoundedRect);
        f->setPlaceholderText(langText("caipf2"));
        f->setReturnKey(TextField::ReturnKey::Done);
        f->setFont(PlatformFont::system(17));
        connect(f, &TextField::editingEnded, this, [this] { textFieldDidEndEditing(); });
        // Return just ends the typing; the saving then follows from editingEnded, as it does when
        // the typing ends in another way.
        connect(f, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(); });
        tf_require = f;
    }
    if (!bt_jiaj) {
        auto* b = new FitButton(m_gridHome);
        b->setObjectName(QStringLiteral("bt_jiaj"));
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(530, 1, 120, 34);
        QString style = QStringLiteral("QPushButton{color:rgb(90,90,90);font-size:17px;font-weight:bold;");
        if (ResourceImage::exists(QStringLiteral("1-31.png")))
            style += QStringLiteral("border:none;border-image:%1;").arg(imageUrl(QStringLiteral("1-31.png")));
        b->setStyleSheet(style + u'}');
        connect(b, &QPushButton::clicked, this, [this] { OnButtonJiaj(); });
        bt_jiaj = b;
    }
    const Money extra = m_line ? m_line->m_fPrice3 : Money();
    // A charge of zero or less shows the plain caption instead of an amount.
    bt_jiaj->setText(extra > Money() ? extra.text() + langText("yuan") : QStringLiteral("加价"));
    // A redraw during typing must not overwrite the unsaved text with the line's older remark.
    if (m_line && !tf_require->isEditing()) tf_require->setText(m_line->GetKouwDefine(*NSServer::getMenuLookup()));
    cell.placeView(tf_require, m_gridHome);
    cell.placeView(bt_jiaj, m_gridHome);
    // Opening the remark tab starts the typing (once the grid is laid out).
    if (fresh) m_beginRemark = true;
}

void UICaipFormViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) {
    cell.setBackgroundColor(Qt::transparent);
}

// A tap on a row beside its buttons chooses nothing; it ends typing and closes an open overlay.
void UICaipFormViewController::didSelectRow(TableView&, const IndexPath&) { isSubViewShow(false); }

// ---- swipes between dishes ------------------------------------------------------------------

void UICaipFormViewController::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // A press that finds an overlay closes it and cannot begin a swipe.
    m_tracking = !isSubViewShow(false);
    gestureStartPoint = e->position();
}

void UICaipFormViewController::mouseMoveEvent(QMouseEvent* e) {
    // Only a drag that began here, and only until it paged once.
    if (!m_tracking || isSubViewShow(true)) return;
    // Positive when the pointer has moved left: from x 400 to 300 gives 100, which leads to the
    // next dish once kSwipeDistance is reached. A move to the right gives a negative value and
    // leads to the previous one.
    const qreal dx = gestureStartPoint.x() - e->position().x();
    const qreal dy = std::abs(gestureStartPoint.y() - e->position().y());
    // Too much vertical drift skips this move but does not end the drag, so coming back to the
    // starting height can still page.
    if (dy > kSwipeDrift || !m_caipController) return;
    if (dx >= kSwipeDistance) {
        // Cleared before the call, so that further moves of the same drag do not page again.
        m_tracking = false;
        m_caipController->nextCaip(); // drops this form, later
    } else if (-dx >= kSwipeDistance) {
        m_tracking = false;
        m_caipController->lastCaip();
    }
}

// Ends a drag that did not go far enough to page.
void UICaipFormViewController::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_tracking = false;
    isSubViewShow(false);
}
