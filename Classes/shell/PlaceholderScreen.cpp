/*
 * Paints a plain screen with a title bar and a back button, and logs what it is asked through
 * record(). Its size comes from s_width and s_height once they are set.
 */
#include "PlaceholderScreen.h"

#include "NSLangueManager.h"
#include "ScreenSize.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

PlaceholderScreen::PlaceholderScreen(const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {
    // Promises Qt that paintEvent covers every pixel, so the gradient must keep filling the whole
    // rect().
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont f = m_titleLabel->font();
    f.setPixelSize(26);
    f.setBold(true);
    m_titleLabel->setFont(f);
    m_titleLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_backButton = new QPushButton(langText("onback"), this);
    m_backButton->setObjectName(QStringLiteral("back"));
    QObject::connect(m_backButton, &QPushButton::clicked, this, [this] { goBack(); });
    if (s_width > 0) setGeometry(0, 0, s_width, s_height);
}

void PlaceholderScreen::goBack() {
    // Logged before m_back runs, so the entry is there even if the action closes the screen.
    record(QStringLiteral("back"));
    if (m_back) m_back();
}

bool PlaceholderScreen::shouldAutorotateToInterfaceOrientation(int orientation) {
    record(QStringLiteral("shouldAutorotateToInterfaceOrientation:%1").arg(orientation));
    if (s_width > 0) resize(s_width, s_height);
    return true;
}

void PlaceholderScreen::resizeEvent(QResizeEvent*) {
    // The 64 points match the bar that paintEvent fills behind the title.
    m_titleLabel->setGeometry(0, 0, width(), 64);
    m_backButton->setGeometry(16, 12, 100, 40);
}

void PlaceholderScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xf6, 0xf0, 0xe6));
    g.setColorAt(1, QColor(0xe4, 0xd9, 0xc4));
    p.fillRect(rect(), g);
    p.fillRect(QRect(0, 0, width(), 64), QColor(0x7a, 0x2e, 0x1c));
}
