/*
 * Builds a number pad and edits a text with it. The first show leads through loadView() to
 * build(), which lays the labels and touch keys over a background. touchesBegan() offers a press
 * to the keys, and touchesEnded() finds the released one, changes m_strNumValue and redraws it
 * with showNumber(). addCharacter() and the OK key ask NumberLimits first; a refusal takes the
 * place of the title until a later key clears it. OK and Cancel only notify m_upViewController,
 * which may remove the pad during the call, so nothing here may touch the object afterwards.
 */
#include "UINumViewController.h"

#include "DialogTags.h"
#include "FitLabel.h"
#include "ImageView.h"
#include "LanguageText.h"
#include "NSNumDlg.h"
#include "NSServer.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "ScreenSize.h"
#include "TextUtil.h"
#include "ViewProps.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// Panel coordinates, used both for the touch keys in build() and for the faces in
// standInBackground(), so the two stay in step. A background from the resources has its faces
// painted in and has to match these numbers.
const int kColumnX[3] = {28, 116, 204};
const int kRowY[3] = {103, 173, 241};
constexpr int kKeyW = 77;
constexpr int kKeyH = 58;

// Digits 1 to 9 run row by row from the top: 5 gives column 4 % 3 = 1 and row 4 / 3 = 1, so x 116
// and y 173. Callers pass 0 to 9 only; another digit would index outside the arrays.
QRectF digitFrame(int digit) {
    if (digit == 0) return QRectF(28, 308, kKeyW, kKeyH);
    return QRectF(kColumnX[(digit - 1) % 3], kRowY[(digit - 1) / 3], kKeyW, kKeyH);
}
const QRectF kDotFrame(116, 308, kKeyW, kKeyH);
const QRectF kClearFrame(204, 308, kKeyW, kKeyH);
const QRectF kBackspaceFrame(204, 46, kKeyW, 45);
const QRectF kKeypadOkFrame(203, 374, kKeyW, kKeyH);
const QRectF kCancelFrame(97, 374, kKeyW, kKeyH);
const QRectF kSignFrame(10, 376, kKeyW, kKeyH);
const QRect kNumberFrame(28, 46, 168, 45);
const QRect kKeypadTitleFrame(12, 6, 291, 34);

void plate(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom) {
    QPainterPath path;
    path.addRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 9, 9);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(path.translated(0, 2), QColor(0, 0, 0, 60));
    p.fillPath(path, g);
}

void face(QPainter& p, const QRectF& r, const QString& text, const QColor& color, int size) {
    p.setPen(color);
    p.setFont(PlatformFont::boldSystem(size));
    p.drawText(r, Qt::AlignCenter, text);
}

} // namespace

UINumViewController::UINumViewController(QWidget* parent) : TouchView(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);
}

UINumViewController::~UINumViewController() = default;

VirtualButton* UINumViewController::m_btn(int digit) const {
    return digit >= 0 && digit <= 9 ? m_digits[digit].get() : nullptr;
}

void UINumViewController::setM_strNum(const QString& text) {
    // Stored without a check against the limits. While m_isfirst is set, the next accepted digit
    // or dot replaces this text instead of extending it.
    m_strNumValue = text;
    showNumber();
}

void UINumViewController::setTitle(const QString& text) {
    // Before loading there is no label and the text is dropped; setS_title() is the way to preset
    // a title, since build() reads it.
    if (m_lTitle) m_lTitle->setText(text);
}

void UINumViewController::showEvent(QShowEvent* e) {
    loadView();
    TouchView::showEvent(e);
}

void UINumViewController::loadView() {
    if (m_loaded) return;
    m_loaded = true;
    place();
    m_isfirst = true;
    build();
    if (m_tagValue == NumTag::kGuests || m_tagValue == NumTag::kOpenGuests) NSServer().playSound(QStringLiteral("RENS"));
}

bool UINumViewController::shouldAutorotateToInterfaceOrientation(int) {
    place();
    return true;
}

void UINumViewController::place() {
    // Centred and then raised by 30 pixels: an area of 1024 by 748 puts the panel at (354, 112).
    setGeometry((s_width - kWidth) / 2, (s_height - kHeight) / 2 - 30, kWidth, kHeight);
}

void UINumViewController::build() {
    // Siblings stack in the order they are created, so the background comes first and labels and
    // keys lie over it. The explicit show() calls are needed because children made while the panel
    // is already being shown stay hidden otherwise.
    m_imBack = new ImageView(this);
    m_imBack->setGeometry(0, 0, kWidth, kHeight);
    const QString backName = ResourceImage::interfaceName(6);
    m_imBack->setImage(ResourceImage::exists(backName) ? ResourceImage::load(backName) : standInBackground());
    m_imBack->show();

    m_lTitle = new FitLabel(this);
    m_lTitle->setGeometry(kKeypadTitleFrame);
    m_lTitle->setAlignment(Qt::AlignCenter);
    m_lTitle->setFont(PlatformFont::boldSystem(20));
    m_lTitle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_lTitle->setText(m_sTitle);
    ViewProps::setUserInteractionEnabled(m_lTitle, false);
    m_lTitle->show();

    m_label = new FitLabel(this);
    m_label->setGeometry(kNumberFrame.adjusted(8, 0, -10, 0));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label->setStyleSheet(QStringLiteral("color: #16202a; background: transparent;"));
    // showNumber() measures against the label's width, 168 - 18 = 150 pixels, so the geometry has
    // to be set before this call.
    showNumber();
    ViewProps::setUserInteractionEnabled(m_label, false);
    m_label->show();

    // Over the title band while it speaks; the next key gives the title back.
    m_lbRefusal = new QLabel(this);
    m_lbRefusal->setObjectName(QStringLiteral("lb_refusal"));
    m_lbRefusal->setGeometry(kKeypadTitleFrame.adjusted(0, -4, 0, 0));
    m_lbRefusal->setAlignment(Qt::AlignCenter);
    m_lbRefusal->setWordWrap(true);
    m_lbRefusal->setFont(PlatformFont::boldSystem(16));
    m_lbRefusal->setStyleSheet(QStringLiteral("color: #fff4cc; background: transparent;"));
    ViewProps::setUserInteractionEnabled(m_lbRefusal, false);
    m_lbRefusal->hide();

    // Only the face depends on the setting at build time. The key behind it is created in any
    // case, and touchesEnded() looks at m_canFuSValue when that key is released.
    if (m_canFuSValue) {
        m_signFace = new QLabel(QStringLiteral("±"), this);
        m_signFace->setObjectName(QStringLiteral("signFace"));
        m_signFace->setGeometry(kSignFrame.toRect().adjusted(2, 2, -2, -2));
        m_signFace->setAlignment(Qt::AlignCenter);
        m_signFace->setFont(PlatformFont::boldSystem(28));
        m_signFace->setStyleSheet(QStringLiteral(
            "color: #3a2a20; border: 1px solid rgba(58, 42, 32, 70); border-radius: 8px;"
            "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e9e4dc);"));
        ViewProps::setUserInteractionEnabled(m_signFace, false);
        m_signFace->show();
    }

    auto key = [this](const QRectF& frame, const QString& down) {
        auto b = std::make_unique<VirtualButton>();
        b->create(this, frame, QString(), down);
        return b;
    };
    for (int d = 0; d <= 9; ++d) m_digits[d] = key(digitFrame(d), QString());
    m_btdotKey = key(kDotFrame, QString());
    m_btClearKey = key(kClearFrame, QString());
    m_btnBSKey = key(kBackspaceFrame, QString());
    m_btnOKKey = key(kKeypadOkFrame, ResourceImage::interfaceName(8));
    m_btnCancelKey = key(kCancelFrame, ResourceImage::interfaceName(7));
    m_btnFuSKey = key(kSignFrame, QString());

    m_btnBSKey->setText(langText("del"), QColor(Qt::black), PlatformFont::system(19),
                        this);
    m_btnOKKey->setText(langText("onok"), QColor(Qt::white),
                        PlatformFont::boldSystem(19), this);
    m_btnCancelKey->setText(langText("cancel"), QColor(Qt::white),
                            PlatformFont::boldSystem(19), this);
}

void UINumViewController::touchesBegan(const QPointF& pos, int tapCount) {
    TouchView::touchesBegan(pos, tapCount);
    if (!m_loaded) return;
    VirtualButton* order[] = {m_digits[9].get(), m_digits[8].get(), m_digits[7].get(), m_digits[6].get(),
                                    m_digits[5].get(), m_digits[4].get(), m_digits[3].get(), m_digits[2].get(),
                                    m_digits[1].get(), m_btClearKey.get(), m_btdotKey.get(), m_digits[0].get(),
                                    m_btnOKKey.get(), m_btnCancelKey.get(), m_btnFuSKey.get()};
    for (VirtualButton* b : order)
        if (b->onButtonDown(pos, this)) break;
}

void UINumViewController::touchesEnded(const QPointF& pos, int tapCount) {
    TouchView::touchesEnded(pos, tapCount);
    if (!m_loaded) return;
    VirtualButton* order[] = {m_btnBSKey.get(), m_digits[9].get(), m_digits[8].get(), m_digits[7].get(),
                              m_digits[6].get(), m_digits[5].get(), m_digits[4].get(), m_digits[3].get(),
                              m_digits[2].get(), m_digits[1].get(), m_btClearKey.get(), m_btdotKey.get(),
                              m_digits[0].get(), m_btnOKKey.get(), m_btnCancelKey.get(), m_btnFuSKey.get()};
    VirtualButton* hit = nullptr;
    for (VirtualButton* b : order) {
        if (b->onButtonUp(pos, this)) {
            hit = b;
            break;
        }
    }
    if (!hit) return;

    // Digits return early because addCharacter() clears the refusal and redraws the number itself.
    for (int d = 0; d <= 9; ++d) {
        if (hit == m_digits[d].get()) {
            addCharacter(QString::number(d));
            return;
        }
    }
    // A sign key that is switched off counts as no key, so it leaves a standing refusal visible.
    if (hit != m_btnFuSKey.get() || m_canFuSValue) clearRefusal();
    if (hit == m_btdotKey.get()) {
        addCharacter(QStringLiteral("."));
    } else if (hit == m_btnBSKey.get()) {
        deleteOne();
    } else if (hit == m_btClearKey.get()) {
        // "C" empties the number; the backspace key takes one character.
        m_isfirst = false;
        m_strNumValue.clear();
    } else if (hit == m_btnOKKey.get()) {
        // A text of too many digits (an old value, a preset) never reaches the
        // owner; its sign and its form are the owner's to judge.
        const NumberLimits::Verdict v = NumberLimits::check(m_strNumValue, m_kind, true);
        // A verdict other than Ok and NotANumber is shown and keeps the pad open. NotANumber goes
        // on to the owner without a message here.
        if (v != NumberLimits::Verdict::NotANumber && refuse(v)) return;
        if (m_upViewController) m_upViewController->NumDlgOk();
        return; // the owner may be removing the keypad
    } else if (hit == m_btnCancelKey.get()) {
        if (m_upViewController) m_upViewController->NumDlgCancel();
        return;
    } else if (hit == m_btnFuSKey.get()) {
        if (m_canFuSValue) changeSign();
    }
    showNumber();
}

void UINumViewController::addCharacter(const QString& c) {
    clearRefusal();
    // The new text is built aside and stored only if it passes, so a refused key leaves the number
    // and m_isfirst as they were. With "12" preset, 5 gives "5" and a following 3 gives "53".
    const QString typed = (m_isfirst ? QString() : m_strNumValue) + c;
    if (refuse(NumberLimits::checkTyping(typed, m_kind, m_canFuSValue))) return;
    m_isfirst = false;
    m_strNumValue = typed;
    showNumber();
}

void UINumViewController::showNumber() {
    if (!m_label) return;
    // The longest number the limits allow still fits the field.
    int size = 30;
    QFont font = PlatformFont::boldSystem(size);
    // Steps the font down from 30 by 2 until the text fits, stopping at 16 even if it is still too
    // wide.
    while (size > 16 && QFontMetrics(font).horizontalAdvance(m_strNumValue) > m_label->width()) {
        size -= 2;
        font = PlatformFont::boldSystem(size);
    }
    m_label->setFont(font);
    m_label->setText(m_strNumValue);
}

QString UINumViewController::refusalText(NumberLimits::Verdict verdict, NumberLimits::Kind kind) {
    switch (verdict) {
    case NumberLimits::Verdict::Ok: return QString();
    case NumberLimits::Verdict::TooManyDigits:
    case NumberLimits::Verdict::TooManyDecimals: {
        // Both verdicts share one text, since it names both limits; only the wording differs
        // between money and the other kinds.
        const int whole = NumberLimits::wholeDigits(kind), places = NumberLimits::decimals(kind);
        return kind == NumberLimits::Kind::Money ? TextUtil::formatArgs(langText("numdlg1"), whole, places)
                                                 : TextUtil::formatArgs(langText("numdlg2"), whole, places);
    }
    case NumberLimits::Verdict::WholeOnly: return langText("numdlg3");
    case NumberLimits::Verdict::Negative: return langText("numdlg4");
    case NumberLimits::Verdict::NotANumber: break;
    }
    return langText("numdlg5");
}

bool UINumViewController::refuse(NumberLimits::Verdict verdict) {
    if (verdict == NumberLimits::Verdict::Ok) return false;
    const QString why = refusalText(verdict, m_kind);
    // The label and the title share a band, so one is hidden when the other shows. Before build()
    // neither exists, yet the verdict is still returned to the caller.
    if (m_lbRefusal) {
        m_lbRefusal->setText(why);
        m_lbRefusal->show();
        m_lbRefusal->raise();
    }
    if (m_lTitle) m_lTitle->hide();
    return true;
}

void UINumViewController::clearRefusal() {
    if (m_lbRefusal) m_lbRefusal->hide();
    if (m_lTitle) m_lTitle->show();
}

void UINumViewController::deleteOne() {
    // Backspace edits the preset value rather than replacing it: "120" becomes "12", and a
    // following 5 makes "125". A single character or an empty text ends as empty.
    m_isfirst = false;
    if (m_strNumValue.size() >= 2)
        m_strNumValue.chop(1);
    else
        m_strNumValue.clear();
}

void UINumViewController::changeSign() {
    // The float serves only to read the sign: "12.5" becomes "-12.5" and back again. Zero, and a
    // text that converts to zero, stays as it is, so "0" does not turn into "-0".
    const float value = TextUtil::floatValue(m_strNumValue);
    if (value > 0)
        m_strNumValue = QStringLiteral("-") + m_strNumValue;
    else if (value < 0)
        m_strNumValue.remove(0, 1);
}

// Drawn when the resources hold no keypad background: the same faces at the
// same places, so the keypad is whole either way.
QPixmap UINumViewController::standInBackground() const {
    QPixmap pix(kWidth, kHeight);
    // A new pixmap has undefined content; the transparent fill also keeps the corners outside the
    // rounded body see-through.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QPainterPath body;
    // The half-pixel inset puts the one-pixel outline on whole pixels instead of smearing it over
    // two.
    body.addRoundedRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1), 16, 16);
    QLinearGradient bg(0, 0, 0, kHeight);
    bg.setColorAt(0, QColor(0x3b, 0x4a, 0x5c));
    bg.setColorAt(1, QColor(0x22, 0x2c, 0x38));
    p.fillPath(body, bg);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawPath(body);

    QPainterPath field;
    field.addRoundedRect(QRectF(kNumberFrame).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(field, QColor(0xf4, 0xf7, 0xf0));
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.drawPath(field);

    const QColor keyTop(0xfb, 0xfb, 0xfd), keyBottom(0xdc, 0xe0, 0xe6), faceColor(0x1e, 0x27, 0x30);
    for (int d = 0; d <= 9; ++d) {
        plate(p, digitFrame(d), keyTop, keyBottom);
        face(p, digitFrame(d), QString::number(d), faceColor, 30);
    }
    plate(p, kDotFrame, keyTop, keyBottom);
    face(p, kDotFrame, QStringLiteral("."), faceColor, 34);
    plate(p, kClearFrame, QColor(0xff, 0xe3, 0xb8), QColor(0xf2, 0xc2, 0x7a));
    face(p, kClearFrame, QStringLiteral("C"), QColor(0x7a, 0x46, 0x08), 28);
    // Backspace, Cancel and OK get a plate without a face, as their keys carry captions of their
    // own; a face here would show twice.
    plate(p, kBackspaceFrame, keyTop, keyBottom);

    plate(p, kCancelFrame, QColor(0xe0, 0x5a, 0x4c), QColor(0xb8, 0x3a, 0x2e));
    plate(p, kKeypadOkFrame, QColor(0x3c, 0xb3, 0x6e), QColor(0x23, 0x8a, 0x4f));
    return pix;
}
