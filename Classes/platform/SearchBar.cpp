/*
 * Places a text field and a square icon button side by side on a grey strip and passes their
 * signals on as its own. The text lives in the field alone, so reading and setting it go straight
 * there. Return in the field and a click on the button end in the same signal.
 */
#include "SearchBar.h"

#include "TextField.h"

#include <QPainter>
#include <QToolButton>

namespace {
constexpr int kMargin = 6;

// A magnifying glass, drawn so the bar needs no image file.
QIcon magnifier(int size, const QColor& color) {
    // Twice the pixels with a ratio of 2 lets the drawing below use logical units and stay sharp
    // on dense screens: a size of 24 gives 48 by 48 pixels.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = size * 0.3;
    const QPointF c(size * 0.42, size * 0.42);
    p.setPen(QPen(color, size * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(c, r, r);
    // 0.72 of the radius along both axes is about 1.02 radii from the centre, so the handle starts
    // right at the rim.
    p.drawLine(c + QPointF(r * 0.72, r * 0.72), QPointF(size * 0.85, size * 0.85));
    return QIcon(pm);
}
} // namespace

SearchBar::SearchBar(QWidget* parent) : QWidget(parent) {
    m_field = new TextField(this);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setClearButton(TextField::ClearButton::WhileEditing);
    m_field->setReturnKey(TextField::ReturnKey::Search);
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #b8bec8;"
                                          " border-radius: 14px; padding: 0 10px; }"));
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("searchButton"));
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setIcon(magnifier(24, QColor(70, 80, 95)));
    m_button->setIconSize(QSize(24, 24));
    // QLineEdit emits textEdited for the user's edits but not for setText, which is what keeps
    // setText silent here.
    connect(m_field, &QLineEdit::textEdited, this, &SearchBar::textChanged);
    connect(m_field, &QLineEdit::returnPressed, this, &SearchBar::searchButtonClicked);
    connect(m_button, &QToolButton::clicked, this, &SearchBar::searchButtonClicked);
}

QString SearchBar::text() const { return m_field->text(); }

void SearchBar::setText(const QString& text) { m_field->setText(text); }

void SearchBar::setPlaceholderText(const QString& text) { m_field->setPlaceholderText(text); }

QSize SearchBar::sizeHint() const { return QSize(320, 44); }

void SearchBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(228, 231, 236));
    p.setPen(QColor(190, 195, 204));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}

void SearchBar::resizeEvent(QResizeEvent*) {
    // At 320 by 44 the height is 32: the button starts at 282, and the field runs from 6 for 270,
    // leaving a margin of 6 between them. The lower bound of 0 covers a bar smaller than its
    // margins.
    const int h = qMax(0, height() - 2 * kMargin);
    m_button->setGeometry(width() - kMargin - h, kMargin, h, h);
    m_field->setGeometry(kMargin, kMargin, qMax(0, width() - 3 * kMargin - h), h);
}
