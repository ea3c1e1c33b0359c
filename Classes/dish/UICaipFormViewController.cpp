#include "UICaipFormViewController.h"

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "PlatformFont.h"
#include "TextUtil.h"
#include "UICaipViewController.h"
#include "UINumViewController.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kQuantityTag = 1;
const QColor kInk(0x5A, 0x2E, 0x1A);
} // namespace

UICaipFormViewController::UICaipFormViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("caipFormController"));
    // Only the panel takes touches: the rest of the form's area shows the
    // picture beneath and lets its taps through.
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("formPanel"));
    nameL = new QLabel(m_panel);
    nameL->setObjectName(QStringLiteral("nameL"));
    nameL->setFont(PlatformFont::boldSystem(22));
    summaryL = new QLabel(m_panel);
    summaryL->setObjectName(QStringLiteral("summaryL"));
    summaryL->setFont(PlatformFont::system(17));
    summaryL->setWordWrap(true);
    summaryL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* l : {nameL, summaryL}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, kInk);
        l->setPalette(p);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bt_shul = new QPushButton(m_panel);
    bt_shul->setObjectName(QStringLiteral("bt_shul"));
    bt_shul->setFocusPolicy(Qt::NoFocus);
    bt_shul->setStyleSheet(QStringLiteral("QPushButton{background:#FFF7E8;border:1px solid #C9A27A;border-radius:6px;"
                                          "color:#5A2E1A;font-weight:bold;font-size:20px;}"));
    connect(bt_shul, &QPushButton::clicked, this, [this] { OnButtonShul(); });
    setAttribute(Qt::WA_TranslucentBackground);
    showInterface();
}

UICaipFormViewController::~UICaipFormViewController() {
    if (m_num) m_num->setUpViewController(nullptr);
    closeKeypad();
}

void UICaipFormViewController::setM_dish(const DishPtr& line) {
    m_line = line;
    refresh();
}

void UICaipFormViewController::showInterface() {
    const bool landscape = NSServer::getIsHengB();
    setGeometry(landscape ? QRect(26, 349, 973, 314) : QRect(24, 680, 719, 237));
    // Landscape: beside the picture, under the description; portrait: under the picture.
    m_panel->setGeometry(landscape ? QRect(694, 20, 279, 180) : QRect(0, 12, 719, 150));
    const int w = m_panel->width() - 24;
    nameL->setGeometry(12, 10, landscape ? w : w - 140, 32);
    bt_shul->setGeometry(landscape ? QRect(12, 48, 130, 40) : QRect(w - 118, 10, 130, 40));
    summaryL->setGeometry(landscape ? QRect(12, 96, w, 80) : QRect(12, 56, w, 88));
    // Touches outside the panel reach the picture beneath.
    setMask(QRegion(m_panel->geometry()));
}

bool UICaipFormViewController::shouldAutorotateToInterfaceOrientation(int) {
    showInterface();
    if (m_num) m_num->shouldAutorotateToInterfaceOrientation(0);
    return true;
}

void UICaipFormViewController::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    refresh();
}

void UICaipFormViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE4, 0xD2, 0xB8), 1));
    p.setBrush(QColor(0xFF, 0xFD, 0xF8, 235));
    p.drawRoundedRect(QRectF(m_panel->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

QString UICaipFormViewController::summary() const {
    if (!m_line) return {};
    QStringList parts;
    if (!m_line->m_strUnits.isEmpty()) parts << m_line->m_strUnits;
    if (m_methods) {
        for (int i = 1; i < m_methods->m_length; ++i) {
            if (m_methods->m_uint.value(i) != 1) continue;
            const QString count = m_methods->m_str1.value(i);
            parts << (count.isEmpty() ? m_methods->m_name.value(i) : m_methods->m_name.value(i) + u'×' + count);
        }
    }
    if (auto db = NSServer::getCaipDB(); db && db->m_kouws) {
        const NSATreeClass& tastes = *db->m_kouws;
        for (int i = 1; i < tastes.m_length; ++i)
            if (tastes.m_uint.value(i) == 1) parts << tastes.m_name.value(i);
    }
    const QString remark = m_line->GetKouwDefine();
    if (!remark.isEmpty()) parts << remark;
    return parts.join(QStringLiteral("，"));
}

void UICaipFormViewController::refresh() {
    nameL->setText(m_line ? m_line->m_strCaipName : QString());
    bt_shul->setText(m_line ? QStringLiteral("× %1").arg(TextUtil::fmtG(m_line->m_fQuantity)) : QString());
    summaryL->setText(summary());
}

UINumViewController* UICaipFormViewController::numViewController() const { return m_num; }

void UICaipFormViewController::OnButtonShul() {
    if (isSubViewShow(false) || !m_line) return;
    QWidget* host = m_caipController ? static_cast<QWidget*>(m_caipController) : parentWidget();
    if (!host) return;
    auto* num = new UINumViewController(host);
    num->setObjectName(QStringLiteral("numViewController"));
    num->setUpViewController(this);
    num->setM_tag(kQuantityTag);
    num->setCanFuS(false);
    num->setM_strNum(TextUtil::fmtG(m_line->m_fQuantity));
    num->setS_title(m_line->m_strCaipName);
    num->setGeometry((host->width() - UINumViewController::kWidth) / 2,
                     (host->height() - UINumViewController::kHeight) / 2 - 30, UINumViewController::kWidth,
                     UINumViewController::kHeight);
    m_num = num;
    num->show();
    num->raise();
}

bool UICaipFormViewController::isSubViewShow(bool keep) {
    if (!m_num) return false;
    if (!keep) closeKeypad();
    return true;
}

void UICaipFormViewController::closeKeypad() {
    if (!m_num) return;
    UINumViewController* num = m_num.data();
    m_num.clear();
    num->hide();
    // The keypad's own key handler may still be running.
    num->deleteLater();
}

void UICaipFormViewController::NumDlgOk() {
    if (m_num && m_line && m_num->m_tag() == kQuantityTag) m_line->m_fQuantity = TextUtil::floatValue(m_num->m_strNum());
    closeKeypad();
    refresh();
}

void UICaipFormViewController::NumDlgCancel() { closeKeypad(); }
