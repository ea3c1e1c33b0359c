/*
 * Runs the panel that orders one dish over a dimmed screen: quantity, unit, cooking method,
 * tastes, extra charge and, for custom or market-price dishes, a typed price. The first show
 * builds the views and fills the rows; after that the tap handlers write into the shared dish
 * line, the method and taste trees and the quantity text, and redraw what depends on them. Counts,
 * charges and tastes are picked in overlays, and handlers pass a common gate first, so a tap made
 * while an overlay is open just closes it. OK works on a copy of the line, and after the last
 * check it copies the result back, adds the line to the current order and asks the root controller
 * to take the panel away.
 */
#include "UIQuickCaipViewController.h"

#include "AlertView.h"
#include "Animator.h"
#include "CaipFormRules.h"
#include "DialogTags.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "OptionsCommit.h"
#include "QuickCaipConstants.h"
#include "ResourceImage.h"
#include "ScreenSize.h"
#include "ScrollView.h"
#include "SoldOutList.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "TextField.h"
#include "TextUtil.h"
#include "TitledCard.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "ViewProps.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <cmath>

namespace {

// The first arg call fills the path and the ink in one pass, so a percent sign in the path is not
// taken for a later place marker. The pressed ink is the same colour with its brightness divided
// by 1.6.
QString quickButtonStyle(const QString& face, const QColor& ink, int size, int padLeft = 0) {
    return QStringLiteral("QPushButton { border: none; border-image: url(%1); color: %2; font-weight: bold;"
                          " font-size: %3px; padding-left: %4px; }"
                          " QPushButton:pressed { color: %5; }")
        .arg(NSServer::resourcePath(face), ink.name())
        .arg(size)
        .arg(padLeft)
        .arg(ink.darker(160).name());
}

} // namespace

// The taste tree exists from the start because viewDidLoad copies into it; the views wait for the
// first show, so their pointers must not be used before that.
UIQuickCaipViewController::UIQuickCaipViewController(QWidget* parent)
    : QWidget(parent), m_kouwsValue(std::make_shared<NSATreeClass>()) {
    setObjectName(QStringLiteral("UIQuickCaipViewController"));
}

UIQuickCaipViewController::~UIQuickCaipViewController() = default;

// Runs on every show; the m_loaded guard in viewDidLoad turns the later ones into no-ops.
void UIQuickCaipViewController::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    viewDidLoad();
}

void UIQuickCaipViewController::paintEvent(QPaintEvent*) {
    // The screen underneath stays visible, dimmed, around the panel.
    QPainter p(this);
    // Alpha 96 of 255 lets a good 60 percent of the screen below come through.
    p.fillRect(rect(), QColor(0, 0, 0, 96));
}

// ---- building --------------------------------------------------------------------------

void UIQuickCaipViewController::viewDidLoad() {
    // Building twice would lay a second set of widgets over the first and wipe the tastes already
    // picked.
    if (m_loaded) return;
    m_loaded = true;
    // Without a dish or a line there is nothing to order, but the panel
    // still opens and cancels like any other.
    if (!m_dishValue) m_dishValue = std::make_shared<NSDishClass>();
    // After this step neither pointer is null; loadDanwShow, showDishName and the taste and charge
    // buttons dereference m_dishValue without a test.
    if (!m_caipValue) {
        m_caipValue = std::make_shared<NSCaipClass>();
        m_caipValue->Clear();
    }
    // The dialog marks its own copy, so picks do not show up in the menu's taste tree. The copy
    // may bring marks along, hence the reset. Rows count from 1, as in confirm. Without a menu
    // database the tree stays as constructed.
    if (auto db = NSServer::getCaipDB(); db && db->m_kouws) {
        m_kouwsValue->copy(*db->m_kouws);
        for (int i = 1; i < m_kouwsValue->m_length; ++i)
            m_kouwsValue->m_uint[i] = 0;
    }
    // The views come first: the layout call places the panel only if it exists, and the texts
    // below go into its widgets.
    buildViews();
    shouldAutorotateToInterfaceOrientation(0);
    // The quantity changes through the number keys alone; m_num is the value and this field just
    // mirrors it.
    m_tfNum->setTouchesEnabled(false);
    m_tfNum->setText(m_num);
    m_lbShul->setText(langText("shul"));
    m_lbGuig->setText(langText("guig"));
    m_lbZuof->setText(langText("zuof2"));
    bt_del()->setText(langText("del"));
    m_btOk->setText(langText("onok2"));
    m_btCancel->setText(langText("oncancel2"));
    if (marketPrice()) {
        // Today's price is typed here; until then the line has none.
        m_tfPrice->setPlaceholderText(QStringLiteral("时价"));
        // A price of "0" counts as not set: the field stays empty, the placeholder shows, and
        // confirm accepts an empty market price.
        if (m_dishValue->m_strPrice != u"0") m_tfPrice->setText(m_dishValue->m_strPrice);
    }
    // The name goes in before the sold-out mark, which is placed by measuring the name's text.
    showDishName();
    showSoldOut();
    loadZuof();
    showZuof();
    loadDanwShow();
}

// Builds the panel with fixed frames in the panel's own coordinates, so turning the screen moves
// the panel as a whole and leaves its children alone. The unit and method rows stay empty here;
// loadDanwShow and showZuof fill them.
void UIQuickCaipViewController::buildViews() {
    m_subview = new TitledCard(70, this);
    m_subview->setObjectName(QStringLiteral("subview"));

    auto field = [this](const char* name, const QRect& frame, int fontSize) {
        auto* f = new TextField(m_subview);
        f->setObjectName(QLatin1String(name));
        f->setGeometry(frame);
        f->setBorder(TextField::Border::RoundedRect);
        QFont font = f->font();
        font.setPixelSize(fontSize);
        f->setFont(font);
        return f;
    };
    auto label = [this](const char* name, const QRect& frame, const QColor& ink, int size) {
        auto* l = new FitLabel(m_subview);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(frame);
        QFont font = l->font();
        font.setPixelSize(size);
        font.setBold(true);
        l->setFont(font);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, ink);
        l->setPalette(pal);
        return l;
    };

    // Name and price of the line across the title band: the price field
    // holds the largest price a line takes (9999999.99) whole.
    m_tfCaipname = field("tf_caipname", QRect(20, 15, 330, 40), 20);
    m_tfPrice = field("tf_price", QRect(360, 15, 170, 40), 20);
    m_tfPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_tfPrice->setKeyboard(TextField::Keyboard::NumberPad);
    m_lbYuan = label("lb_yuan", QRect(536, 15, 50, 40), Qt::white, 18);
    m_lbYuan->setText(langText("yuan").trimmed());

    // Quantity with the taste and extra-charge buttons beside it.
    m_lbShul = label("lb_shul", QRect(20, 84, 80, 40), TitledCard::kInk, 18);
    m_tfNum = field("tf_num", QRect(100, 84, 150, 40), 22);
    m_tfNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_btKouw = TitledCard::addKey(m_subview, "bt_kouw", QRect(290, 80, 140, 48), langText("quickcaip3"),
                                  TitledCard::kTasteKey, Qt::white, 18);
    m_btJiaj = TitledCard::addKey(m_subview, "bt_jiaj", QRect(440, 80, 140, 48), langText("quickcaip4"),
                                  QColor(0xC8, 0x8A, 0x2E), Qt::white, 18);

    // Number keys: two rows of six, the delete key last.
    static const char* const faces[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", ""};
    // Maps the place in the grid to the key's tag. A digit's tag is the digit itself, so place 0
    // is key 1 and place 9 is key 0. Tags also index faces and m_numKeys, so they must stay below
    // 12.
    static const int order[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, QuickCaipKey::kPoint, QuickCaipKey::kDelete};
    for (int k = 0; k < 12; ++k) {
        const int tag = order[k];
        auto* key = new FitButton(QLatin1String(faces[tag]), m_subview);
        key->setObjectName(tag == QuickCaipKey::kDelete ? QStringLiteral("bt_del") : QStringLiteral("bt_num%1").arg(tag));
        ViewProps::setTag(key, tag);
        // A key takes no focus: a price being typed keeps it.
        key->setFocusPolicy(Qt::NoFocus);
        // Place 8, for instance, is column 2 of row 1: x = 20 + 190 = 210, y = 140 + 56 = 196. The
        // last column ends at 20 + 475 + 85 = 580.
        key->setGeometry(20 + (k % 6) * 95, 140 + (k / 6) * 56, 85, 48);
        key->setStyleSheet(tag == QuickCaipKey::kDelete
                               ? TitledCard::keyStyle(TitledCard::kCancelKey, Qt::white, 18)
                               : TitledCard::keyStyle(Qt::white, TitledCard::kInk, 24));
        connect(key, &QPushButton::clicked, this, [this, tag] { onButtonNum(tag); });
        m_numKeys[tag] = key;
    }

    // Unit and method rows.
    // Each row shows four buttons whole (three pitches and a button); more scroll.
    const int rowWidth = 3 * kButtonPitch + kButtonSize.width();
    // The rows are set from the right, leaving a margin of 15, and the labels get the width that
    // remains on the left.
    const int rowLeft = kPanelWidth - 15 - rowWidth;
    m_lbGuig = label("lb_guig", QRect(20, 256, rowLeft - 20, 50), TitledCard::kInk, 18);
    m_svGuig = new ScrollView(m_subview);
    m_svGuig->setObjectName(QStringLiteral("sv_guig"));
    m_svGuig->setGeometry(rowLeft, 256, rowWidth, 60);
    m_lbZuof = label("lb_zuof", QRect(20, 326, rowLeft - 20, 50), TitledCard::kInk, 18);
    m_svZuof = new ScrollView(m_subview);
    m_svZuof->setObjectName(QStringLiteral("sv_zuof"));
    m_svZuof->setGeometry(rowLeft, 326, rowWidth, 60);
    for (ScrollView* sv : {m_svGuig, m_svZuof}) sv->setStyleSheet(QStringLiteral("background: transparent;"));

    // Free-text taste, then cancel and OK.
    m_tfOtherKouw = field("tf_otherKouw", QRect(20, 430, 290, 48), 18);
    m_tfOtherKouw->setPlaceholderText(langText("quickcaip5"));
    m_tfOtherKouw->setClearButton(TextField::ClearButton::WhileEditing);
    m_btCancel = TitledCard::addKey(m_subview, "bt_cancel", QRect(330, 430, 120, 48), {}, TitledCard::kCancelKey,
                                    Qt::white, 20);
    m_btOk = TitledCard::addKey(m_subview, "bt_ok", QRect(460, 430, 120, 48), {}, TitledCard::kTerracotta,
                                Qt::white, 20);

    connect(m_btKouw, &QPushButton::clicked, this, [this] { onButtonKouw(); });
    connect(m_btJiaj, &QPushButton::clicked, this, [this] { OnButtonJiaj(); });
    connect(m_btCancel, &QPushButton::clicked, this, [this] { onCancel(); });
    connect(m_btOk, &QPushButton::clicked, this, [this] { onOk(); });
    // Lets eventFilter see presses on the bare panel, which would otherwise not reach this class.
    m_subview->installEventFilter(this);
    m_subview->show();
}

// A press on the panel ends the typing of a price or name. The number keys need this: they take no
// focus themselves, so without it they would go on writing into the price instead of the quantity.
// The press is not swallowed.
bool UIQuickCaipViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_subview && event->type() == QEvent::MouseButtonPress)
        for (TextField* f : {m_tfPrice, m_tfCaipname})
            if (TextField::editingField() == f) f->resign();
    return QWidget::eventFilter(watched, event);
}

// Ignores its argument and takes the orientation from NSServer. The top left corner is kept and
// only the size changes. Also called once from viewDidLoad for the first layout.
bool UIQuickCaipViewController::shouldAutorotateToInterfaceOrientation(int) {
    const bool landscape = NSServer::getIsHengB();
    const QRect was = Animator::frameOf(this);
    setGeometry(QRect(was.topLeft(), landscape ? QSize(1024, 748) : QSize(768, 1004)));
    // The offsets centre a panel of 600 by 500: 212 + 600 + 212 = 1024 across and 124 + 500 + 124
    // = 748 down, or 84 + 600 + 84 = 768 and 252 + 500 + 252 = 1004 upright. They have to change
    // together with the panel size.
    if (m_subview) m_subview->setGeometry(landscape ? QRect(212, 124, kPanelWidth, kPanelHeight)
                                                    : QRect(84, 252, kPanelWidth, kPanelHeight));
    // The overlays are the dialog's own: the root does not tell them.
    if (m_numController) m_numController->shouldAutorotateToInterfaceOrientation(0);
    if (m_selectController) m_selectController->shouldAutorotateToInterfaceOrientation(0);
    return true;
}

// Takes the tag, not the place in the grid: 0 gives the key in tenth place. A tag outside 0 to 11
// gives null.
QPushButton* UIQuickCaipViewController::numKey(int tag) const {
    return tag >= 0 && tag < 12 ? m_numKeys[tag] : nullptr;
}

// Makes one button of the unit or method row. The button holds no checked state of its own: the
// mark is a child image drawn from the caller's data, so a changed choice shows only after the row
// is built again.
QPushButton* UIQuickCaipViewController::rowButton(QWidget* parent, const QString& title, int tag, bool checked,
                                                  int checkX) {
    auto* b = new FitButton(title, parent);
    ViewProps::setTag(b, tag);
    b->setStyleSheet(quickButtonStyle(QStringLiteral("2-82.png"), QColor(90, 111, 150), 16, 22));
    b->setCheckable(false);
    if (checked) {
        auto* mark = new FitLabel(b);
        mark->setObjectName(QStringLiteral("checkMark"));
        mark->setPixmap(ResourceImage::load(QStringLiteral("2-83.png")));
        mark->setScaledContents(true);
        mark->setGeometry(checkX, 18, 21, 18);
        // The mark lies on top of the button and would otherwise catch the taps meant for it.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return b;
}

// ---- quantity keys ---------------------------------------------------------------------

void UIQuickCaipViewController::onButtonNum(int tag) {
    // Handles a number key in three steps: it forms the new text in a local copy, has the limits
    // judge it, and only then stores and shows it. A refused key therefore leaves the quantity as
    // it was.
    if (isSubViewShow()) return;
    if (tag < 0 || tag > QuickCaipKey::kDelete) return;
    // While the price field has the focus the keys type the price.
    if (TextField::editingField() == m_tfPrice) {
        typePrice(tag);
        return;
    }
    QString num = m_num;
    if (tag == QuickCaipKey::kDelete) {
        // Deleting never leaves the text empty: "12" becomes "1", "1" becomes "0", and "0" stays.
        if (num != u"0") num = num.size() >= 2 ? num.left(num.size() - 1) : QStringLiteral("0");
    } else {
        // The first key replaces the quantity the dialog opened with instead of adding to it: with
        // "1" preset, a 5 gives "5", not "15".
        if (m_isfirstNum) num = QString("");
        const QString c = tag == QuickCaipKey::kPoint ? QStringLiteral(".") : QString::number(tag);
        // A lone zero is replaced, so "0" and 5 give "5", while "0." and 5 give "0.5". A point
        // typed first becomes "." here and "0." below. A second point is dropped.
        if (TextUtil::intValue(num) == 0 && !num.contains(u'.'))
            num = c;
        else if (!(c == u"." && num.contains(u'.')))
            num += c;
    }
    if (num == u".") num = QStringLiteral("0.");
    // A key that would leave the quantities the restaurant can mean is
    // refused, saying why, as on the keypads.
    const NumberLimits::Verdict why = NumberLimits::checkTyping(num, NumberLimits::Kind::Quantity);
    if (why != NumberLimits::Verdict::Ok) {
        // Further refused keys do not stack up alerts while the first one is remembered.
        if (!m_keyRefusal)
            m_keyRefusal = notice(UINumViewController::refusalText(why, NumberLimits::Kind::Quantity));
        return;
    }
    // Cleared only once a key is accepted, so after a refused first key the next one still
    // replaces the preset.
    m_isfirstNum = false;
    m_num = num;
    m_tfNum->setText(m_num);
}

// Types into the price at the cursor. The field makes the edit first, because the limits judge the
// whole text and not the single key; a refused result is rolled back.
void UIQuickCaipViewController::typePrice(int tag) {
    const QString was = m_tfPrice->text();
    const int cursor = m_tfPrice->cursorPosition();
    if (tag == QuickCaipKey::kDelete)
        m_tfPrice->backspace();
    else
        m_tfPrice->insert(tag == QuickCaipKey::kPoint ? QStringLiteral(".") : QString::number(tag));
    // A price beyond the money limits is refused as the keypads refuse it.
    const NumberLimits::Verdict why = NumberLimits::checkTyping(m_tfPrice->text(), NumberLimits::Kind::Money);
    if (why == NumberLimits::Verdict::Ok) return;
    // Text before cursor: setting the text moves the cursor, which then has to go back to where
    // the waiter was typing.
    m_tfPrice->setText(was);
    m_tfPrice->setCursorPosition(cursor);
    if (!m_keyRefusal) m_keyRefusal = notice(UINumViewController::refusalText(why, NumberLimits::Kind::Money));
}

// ---- units ------------------------------------------------------------------------------

void UIQuickCaipViewController::loadDanwShow() {
    // Rebuilds the unit row from the line's unit names. A button's tag is its index in
    // m_muNameArray, which selectDanw also uses for the price list. The check goes to the name
    // equal to the line's unit, so no button is checked when the unit is not in the list.
    m_guigbts.clear();
    const NSDishClass& line = *m_dishValue;
    QList<QWidget*> row;
    for (int i = 0; i < line.m_muNameArray.size(); ++i) {
        const QString& name = line.m_muNameArray[i];
        QPushButton* b = rowButton(m_svGuig->contentView(), name, i, name == line.m_strUnits, 10);
        b->setObjectName(QStringLiteral("guig%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { selectDanw(i); });
        m_guigbts << b;
        row << b;
    }
    m_svGuig->setRow(row, Qt::Horizontal, kButtonPitch, kButtonSize, 60);
}

void UIQuickCaipViewController::selectDanw(int index) {
    if (isSubViewShow()) return;
    NSDishClass& line = *m_dishValue;
    if (index < 0 || index >= line.m_muNameArray.size()) return;
    // The price list may be shorter than the name list or hold an empty entry; the unit then
    // changes and the price stays.
    const QString price = index < line.m_muPriceArray.size() ? line.m_muPriceArray[index] : QString();
    if (!price.isEmpty()) line.m_strPrice = price;
    line.m_strUnits = line.m_muNameArray[index];
    // The surcharge and the shown price are worked out again for the new unit, then the row is
    // rebuilt to move the check.
    showDishName();
    loadDanwShow();
}

// ---- cooking methods --------------------------------------------------------------------

void UIQuickCaipViewController::loadZuof() {
    const NSDishClass& line = *m_dishValue;
    // Methods are offered when the dish's m_iMustzuof is set, and for every custom dish.
    const bool offered = line.m_iMustzuof != 0 || (m_caipValue && m_caipValue->m_bCustom);
    if (!offered) {
        ViewProps::setAlpha(m_lbZuof, 0.0);
        // A null list means "no methods offered": showZuof then draws an empty row, showDishName
        // sets the surcharge to zero, and confirm passes an empty tree.
        m_zuofsValue.reset();
        return;
    }
    ViewProps::setAlpha(m_lbZuof, 1.0);
    m_zuofsValue = CaipFormRules::methodList(line, NSServer::getCaipDB().get());
}

void UIQuickCaipViewController::showZuof() {
    m_zuofbts.clear();
    QList<QWidget*> row;
    if (m_zuofsValue) {
        const NSATreeClass& z = *m_zuofsValue;
        // Row 0 is not a method, so the buttons start at 1 and their tags are rows of the tree, as
        // selectZuof expects.
        for (int i = 1; i < z.m_length; ++i) {
            const CaipFormRules::Method m = CaipFormRules::method(z, i);
            // The cost on a line of its own: the row's buttons are narrow.
            const QString title = CaipFormRules::methodTitle(
                m.name, CaipFormRules::methodCost(*m_dishValue, m, NSServer::getCaipDB().get(), langText("yuan")),
                u'\n');
            QPushButton* b = rowButton(m_svZuof->contentView(), title, i, m.chosen, 5);
            b->setObjectName(QStringLiteral("zuof%1").arg(i));
            connect(b, &QPushButton::clicked, this, [this, i] { selectZuof(i); });
            m_zuofbts << b;
            row << b;
        }
    }
    m_svZuof->setRow(row, Qt::Horizontal, kButtonPitch, kButtonSize, 60);
}

// Switches one method on or off. A chosen row is switched off. Otherwise its price flag decides:
// "1" chooses it with a count of 1, "0" asks for the count on the keypad, and anything else
// chooses it without touching the count.
void UIQuickCaipViewController::selectZuof(int row) {
    if (isSubViewShow()) return;
    if (!m_zuofsValue || row < 1 || row >= m_zuofsValue->m_length) return;
    NSATreeClass& z = *m_zuofsValue;
    // Without a menu dish, or with m_iMultizuof at 0, one method at most may be chosen. The others
    // are unmarked before the new row is looked at, so they stay off even if the count keypad is
    // then cancelled.
    const bool single = !m_caipValue || m_caipValue->m_iMultizuof == 0;
    if (single)
        for (int i = 0; i < z.m_length; ++i)
            if (i != row) z.m_uint[i] = 0;
    if (z.m_uint[row] == 1) {
        z.m_uint[row] = 0;
    } else {
        const QString flag = CaipFormRules::methodFlag(CaipFormRules::method(z, row).priceText);
        if (flag == u"1") {
            z.m_str1[row] = QStringLiteral("1");
            z.m_uint[row] = 1;
        } else if (flag == u"0") {
            // The row is not marked yet: NumDlgOk does that when a count is confirmed. With
            // several methods allowed nothing has changed so far; with a single one the rows just
            // unmarked must be redrawn behind the keypad.
            openCountKeypad(row);
            if (!single) return;
        } else {
            z.m_uint[row] = 1;
        }
    }
    showDishName();
    showZuof();
}

// Needs a method list and a valid row, which selectZuof has checked. The keypad hands back just a
// text, so the row it belongs to is remembered here for NumDlgOk. An earlier count is offered
// again, else 1.
void UIQuickCaipViewController::openCountKeypad(int row) {
    const NSATreeClass& z = *m_zuofsValue;
    m_changeZuoShulRow = row;
    const QString count = z.m_str1[row];
    openKeypad(QuickCaipTag::kMethodCount, count.isEmpty() ? QStringLiteral("1") : count, false, z.m_name[row]);
}

// Opens the keypad for a count or for the extra charge. The tag picks the limits here and the
// branch in NumDlgOk, so a new use of the keypad needs both.
void UIQuickCaipViewController::openKeypad(int tag, const QString& preset, bool negative, const QString& title) {
    auto* num = new UINumViewController(this);
    num->setObjectName(QStringLiteral("numController"));
    num->setUpViewController(this);
    num->setM_tag(tag);
    num->setM_strNum(preset);
    num->setCanFuS(negative);
    num->setLimits(tag == QuickCaipTag::kExtraCharge ? NumberLimits::Kind::Money : NumberLimits::Kind::Quantity);
    num->setS_title(title);
    // Set before the fade-in starts, so the gate already sees the keypad while it is still
    // appearing.
    m_numController = num;
    ViewProps::setAlpha(num, 0.0);
    num->show();
    num->raise();
    Animator::animate(QString(), 300, {Animator::alpha(num, 1.0)});
}

// ---- surcharge, name and price ----------------------------------------------------------

void UIQuickCaipViewController::showDishName() {
    NSDishClass& line = *m_dishValue;
    auto db = NSServer::getCaipDB();
    // Showing the name also brings the line's method surcharge up to date; that is why every
    // change of method or unit must end up here. No method list means no surcharge.
    line.m_fPrice2 = m_zuofsValue ? CaipFormRules::surcharge(line, *m_zuofsValue, db.get()) : Money();
    const bool custom = m_caipValue && m_caipValue->m_bCustom;
    const bool market = marketPrice();
    // A custom dish is filled in only while its name field is empty. Once a name stands there, a
    // change of unit or method does not overwrite what the waiter typed in either field.
    if (!custom || m_tfCaipname->text().isEmpty()) {
        m_tfCaipname->setText(line.m_strCaipName);
        // A market price stays as the waiter types it.
        if (!market) m_tfPrice->setText(line.m_strPrice);
    }
    if (!custom) {
        // Read-only: the name and price stand on the title band as text.
        for (TextField* f : {m_tfCaipname, m_tfPrice}) {
            // The market price is the one field of a menu dish that stays open for typing.
            if (f == m_tfPrice && market) continue;
            f->setTouchesEnabled(false);
            f->setBorder(TextField::Border::None);
            f->setStyleSheet(QStringLiteral("background: transparent; color: white; font-weight: bold;"));
        }
    }
}

void UIQuickCaipViewController::showSoldOut() {
    // Before the first show there is no name field to place the mark on; viewDidLoad calls this
    // again once there is.
    if (!m_loaded || !m_tfCaipname) return;
    const bool soldOut = m_dishValue && NSServer::getSoldOut().isSoldOut(m_dishValue->m_strCaipID());
    if (!soldOut) {
        delete m_soldOutMark.data();
        return;
    }
    if (!m_soldOutMark) {
        auto* mark = new QLabel(m_subview);
        mark->setObjectName(QStringLiteral("soldOutMark"));
        QFont font = mark->font();
        font.setPixelSize(16);
        font.setBold(true);
        mark->setFont(font);
        mark->setAlignment(Qt::AlignCenter);
        mark->setTextFormat(Qt::PlainText);
        mark->setStyleSheet(QStringLiteral("QLabel{color:white;background:#D0021B;border-radius:5px;padding:2px 10px;}"));
        // Taps go through the mark to the name field under it.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_soldOutMark = mark;
    }
    m_soldOutMark->setText(langText("yigq2"));
    m_soldOutMark->adjustSize();
    // Just after the name on the title band, inside the name's field.
    const QRect name = m_tfCaipname->geometry();
    const int textEnd = name.x() + 8 + m_tfCaipname->fontMetrics().horizontalAdvance(m_tfCaipname->text());
    // The name field spans x 20 to 349. With a name 100 wide the text ends at 128 and the mark
    // starts at 138. With a name 300 wide and a mark 60 wide it is held at 349 - 60 = 289 and
    // covers the end of the name.
    const int x = std::min(textEnd + 10, name.right() - m_soldOutMark->width());
    m_soldOutMark->move(x, name.y() + (name.height() - m_soldOutMark->height()) / 2);
    m_soldOutMark->show();
    m_soldOutMark->raise();
}

// ---- tastes --------------------------------------------------------------------------------

void UIQuickCaipViewController::onButtonKouw() {
    if (isSubViewShow()) return;
    // The picks count only when SelectDlgOk copies the dialog's tree back into m_kouwsValue.
    m_selectController =
        UISelectViewController::openTastes(this, this, *m_kouwsValue, m_dishValue->m_strCaipName, 300);
}

void UIQuickCaipViewController::SelectDlgOk() {
    if (!m_selectController) return;
    if (m_selectController->m_tag() == SelectTag::kTastes) {
        if (m_selectController->m_tree()) m_kouwsValue->copy(*m_selectController->m_tree());
    }
    // Closing is the same for both answers; what sets OK apart is the copy above.
    SelectDlgCancel();
}

void UIQuickCaipViewController::SelectDlgCancel() {
    if (!m_selectController) return;
    // The fade outlives this call, so the callback holds a guarded pointer and does nothing if the
    // dialog has gone by then. Until the fade ends m_selectController stays set, and the gate
    // still counts the dialog as open.
    QPointer<UISelectViewController> dlg = m_selectController;
    Animator::animate(QuickCaipAnimation::kSelectBack, 300, {Animator::alpha(dlg, 0.0)}, this,
                      [this, dlg](const QString&, bool) {
                          if (!dlg) return;
                          // Clears the member only if it still points at this dialog, so a newer
                          // one would not be lost.
                          if (m_selectController == dlg) m_selectController = nullptr;
                          dlg->hide();
                          dlg->deleteLater();
                      });
}

// ---- extra charge ---------------------------------------------------------------------------

void UIQuickCaipViewController::OnButtonJiaj() {
    if (isSubViewShow()) return;
    const bool custom = m_caipValue && m_caipValue->m_bCustom;
    // Only a custom dish may take a negative charge, that is, a reduction. The title is the
    // button's current text, so after a first charge it shows that amount.
    openKeypad(QuickCaipTag::kExtraCharge, m_dishValue->m_fPrice3.text(), custom, m_btJiaj->text());
}

// Takes the keypad's answer according to its tag. A refused value returns early and leaves the
// keypad open, so the number can be corrected; an accepted one falls through to the common
// closing.
void UIQuickCaipViewController::NumDlgOk() {
    if (!m_numController) return;
    const QString text = m_numController->m_strNum();
    const float value = TextUtil::floatValue(text);
    switch (m_numController->m_tag()) {
    case QuickCaipTag::kMethodCount: {
        // Written as a negation so that a value that is not a number is refused along with zero
        // and negatives.
        if (!(value > 0.0f)) {
            notice(langText("quickcaip1"));
            return;
        }
        const int row = m_changeZuoShulRow;
        // The row was remembered when the keypad opened, so it is checked again against the list
        // as it is now.
        if (m_zuofsValue && row >= 1 && row < m_zuofsValue->m_length) {
            m_zuofsValue->m_uint[row] = 1;
            m_zuofsValue->m_str1[row] = text;
        }
        showDishName();
        showZuof();
        break;
    }
    case QuickCaipTag::kExtraCharge: {
        const bool custom = m_caipValue && m_caipValue->m_bCustom;
        if (!custom && value < 0.0f) {
            notice(langText("caipf4"));
            return;
        }
        // The amount is made from the text, not from the float, which serves only for the sign
        // test.
        m_dishValue->m_fPrice3 = Money::fromText(text);
        m_btJiaj->setText(QStringLiteral("＋") + m_dishValue->m_fPrice3.text() + langText("yuan"));
        break;
    }
    default: break;
    }
    NumDlgCancel();
}

void UIQuickCaipViewController::NumDlgCancel() {
    if (!m_numController) return;
    // Closes the way SelectDlgCancel does, with the same guard for a keypad that goes away during
    // the fade.
    QPointer<UINumViewController> num = m_numController;
    Animator::animate(QuickCaipAnimation::kShulBack, 300, {Animator::alpha(num, 0.0)}, this,
                      [this, num](const QString&, bool) {
                          if (!num) return;
                          if (m_numController == num) m_numController = nullptr;
                          num->hide();
                          num->deleteLater();
                      });
}

// ---- overlays, alerts, closing ---------------------------------------------------------------

bool UIQuickCaipViewController::isSubViewShow() {
    // A question with a side effect: true means an overlay was open and is now closing, and the
    // caller must drop its tap. Calling it just to look would close the overlay.
    if (m_numController) {
        NumDlgCancel();
        return true;
    }
    if (m_selectController) {
        SelectDlgCancel();
        return true;
    }
    return false;
}

AlertView* UIQuickCaipViewController::notice(const QString& message) {
    auto* alert = new AlertView(langText("tishi"), message, this, langText("onok"), {}, window());
    // alertView does nothing for this tag, so answering a notice has no effect. The alert is
    // returned so that the key handlers can tell whether a refusal has been shown already.
    alert->setTag(QuickCaipTag::kNotice);
    alert->show();
    return alert;
}

void UIQuickCaipViewController::alertView(QWidget* alert, int buttonIndex) {
    auto* a = qobject_cast<AlertView*>(alert);
    // Button 1 is the "yes" of the question about the unchanged custom name; it runs the
    // confirmation again with the questions switched off.
    if (a && a->tag() == QuickCaipTag::kCustomName && buttonIndex == 1) onOk(true);
}

void UIQuickCaipViewController::onCancel() {
    // With an overlay open, the first tap on cancel closes the overlay and a second one the panel.
    if (m_closed || isSubViewShow()) return;
    close();
}

void UIQuickCaipViewController::close() {
    // Closing takes a turn of the event loop: nothing may confirm meanwhile.
    m_closed = true;
    // Ends typing only in a field of this dialog; a field elsewhere keeps its focus.
    if (TextField* editing = TextField::editingField(); editing && isAncestorOf(editing)) editing->resign();
    if (m_root) m_root->quickCaipBack();
}

// ---- confirmation ----------------------------------------------------------------------------

void UIQuickCaipViewController::onOk(bool noAlert) {
    if (m_closed || isSubViewShow()) return;
    // After a refusal the panel stays open with everything that was entered.
    if (confirm(noAlert)) close();
}

// Returns true only when the line has joined the order. The order of the steps matters: questions
// and price first, then tastes and methods on a copy, then the checks, and the real line last.
// With noAlert set, neither the custom name nor a lacking method is asked about.
bool UIQuickCaipViewController::confirm(bool noAlert) {
    if (!m_dishValue || !m_caipValue) return false;
    const bool custom = m_caipValue->m_bCustom != 0;
    const QString typedName = m_tfCaipname->text();
    if (!noAlert && custom && typedName == m_caipValue->m_strName) {
        if (m_question) return false; // asked already; one answer appends one line
        auto* alert = new AlertView(QStringLiteral("提示"), QStringLiteral("临时菜菜名尚未修改，是否确定点选？"), this,
                                    QStringLiteral("否"), {QStringLiteral("是")}, window());
        alert->setTag(QuickCaipTag::kCustomName);
        m_question = alert;
        alert->show();
        return false;
    }
    // A price the restaurant server would refuse would stop the table's
    // whole order at the send: refuse it here, where it can be corrected.
    // A market price may be left out (the send asks about it).
    const bool typedPrice = custom || (marketPrice() && !m_tfPrice->text().isEmpty());
    // A custom dish must have a valid price, so an empty field is checked too; a market price is
    // checked only if something was typed.
    if (typedPrice && !CaipFormRules::isPriceText(m_tfPrice->text())) {
        const NumberLimits::Verdict why = NumberLimits::check(m_tfPrice->text(), NumberLimits::Kind::Money);
        // Too many digits or decimals get the message that names the limit; other unusable texts
        // get the general one.
        const bool tooLong = why == NumberLimits::Verdict::TooManyDigits || why == NumberLimits::Verdict::TooManyDecimals;
        notice(tooLong ? UINumViewController::refusalText(why, NumberLimits::Kind::Money) : langText("caipf3"));
        return false;
    }

    auto db = NSServer::getCaipDB();
    if (!db) return false;
    // Everything below works on a copy: a refusal leaves the line and the
    // picked tastes untouched for the next try.
    const DishPtr line = NSDishClass::initWithDish(m_dishValue);
    QString freeWords; // remembered for the next dialog
    line->DelKouwID(line->GetKouwDefine(*NSServer::getMenuLookup()));
    if (custom) {
        if (typedName != line->m_strCaipName) {
            freeWords = typedName;
            // A changed custom name is added as a taste entry, for example "Soup,", and the line's
            // own m_strCaipName stays as it was.
            line->AddKouwID(typedName + u',');
        }
    }
    if (typedPrice) line->m_strPrice = m_tfPrice->text();
    QStringList tastes;
    const NSATreeClass& kouws = *m_kouwsValue;
    // Marked tastes go in by code; the free text follows last, as typed.
    for (int i = 1; i < kouws.m_length; ++i)
        if (kouws.m_uint[i] == 1) tastes << kouws.m_code[i];
    const QString other = m_tfOtherKouw->text();
    if (!other.isEmpty()) {
        // If a custom name was changed as well, the free taste text wins as the words to remember.
        freeWords = other;
        tastes << other;
    }
    line->m_fQuantity = TextUtil::floatValue(m_num);
    // A line without a method list still has to pass a tree, so an empty one takes its place.
    const NSATreeClass noMethods;
    const OptionsCommit::Result chosen =
        OptionsCommit::apply(*line, tastes, m_zuofsValue ? *m_zuofsValue : noMethods, db.get());

    if (!noAlert && OptionsCommit::lacksMethod(*line, chosen.chosen, db.get())) {
        notice(langText("quickcaip2"));
        return false;
    }
    line->CreateKouwString(*NSServer::getMenuLookup());
    QString soldOutName;
    switch (OptionsCommit::check(*line, chosen.addOns, db.get(), NSServer::getPortionFactors(), &soldOutName)) {
    case OptionsCommit::Refusal::NoName:
        notice(langText("selectcaip2"));
        return false;
    case OptionsCommit::Refusal::NoQuantity:
        notice(langText("selectcaip3"));
        return false;
    case OptionsCommit::Refusal::TooLarge:
        notice(UINumViewController::tooLargeText(NumberLimits::Kind::Quantity));
        return false;
    case OptionsCommit::Refusal::SoldOut:
        notice(langText("selectcaip4"));
        return false;
    case OptionsCommit::Refusal::SoldOutDish:
        notice(TextUtil::formatArgs(langText("soldout1"), soldOutName));
        return false;
    // Here the text filled in by the check is itself the message, unlike the case above, where it
    // is put into a sentence.
    case OptionsCommit::Refusal::NotOnMenu:
        notice(soldOutName);
        return false;
    case OptionsCommit::Refusal::None:
        break;
    }

    // Every check passed: the line object the dialog was given joins the table.
    m_dishValue->CopyDish(*line);
    // The add-ons come from the result of apply, not from the line, and have to be passed along
    // with it.
    NSServer::nowOrder().add(m_dishValue, NSServer::getCaipDB().get(), m_dishValue->m_ExDishs, chosen.addOns);
    // Clears the picked tastes only now, since a refusal above must keep them for the next try.
    m_kouwsValue->ClearAllCheck();
    // A line without free words leaves the earlier remembered ones in place.
    if (!freeWords.isEmpty()) m_lastFreeWords = freeWords;
    // Saved after the add, so that the new line is part of what is stored.
    NSServer::saveSelectDish();
    return true;
}

// A custom dish is left out even when its m_iPrice is 1: its price is typed in any case and,
// unlike a market price, may not be left empty.
bool UIQuickCaipViewController::marketPrice() const {
    return m_dishValue && m_dishValue->m_iPrice == 1 && !(m_caipValue && m_caipValue->m_bCustom);
}

// Still gives the keypad during its closing fade, and null once the fade has ended.
UINumViewController* UIQuickCaipViewController::numController() const { return m_numController; }

UISelectViewController* UIQuickCaipViewController::selectController() const { return m_selectController; }
