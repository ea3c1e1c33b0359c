/*
 * Draws a push button in two passes: the style paints the button without its text, then the title
 * goes on top as TextFit laid it out. shownTexts() computes that layout from the current text,
 * font and titleBox() on each call, so painting and callers asking what is shown get the same
 * answer and the setters need only request a repaint.
 */
#include "FitButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

FitButton::FitButton(QWidget* parent) : QPushButton(parent) {}

FitButton::FitButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

FitButton* FitButton::named(QWidget* parent, const char* name, const QString& text) {
    auto* b = new FitButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void FitButton::setMaxLines(int lines) {
    m_maxLines = qMax(0, lines);
    update();
}

void FitButton::setLeadingSpace(int points) {
    m_leading = qMax(0, points);
    update();
}

// The leading space counts from the button's left edge and is not added to the icon's room. With
// contents starting at 10 and an icon 16 wide the title starts at 30; a leading space of 24
// changes nothing, one of 40 moves it to 40.
QRect FitButton::titleBox() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    QRect box = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    if (!icon().isNull()) box.setLeft(box.left() + iconSize().width() + 4);
    box.setLeft(qMax(box.left(), m_leading));
    return box;
}

QList<TextFit::Fitted> FitButton::shownTexts() const {
    if (text().isEmpty()) return {};
    // Lines part only at a blank: a break between two characters of a
    // Chinese word would read as two words.
    const int lines = text().contains(u' ') ? m_maxLines : 1;
    return {TextFit::fit(text(), font(), titleBox(), Qt::AlignCenter, lines)};
}

void FitButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The style draws the button and its icon; the title follows the rule.
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    if (text().isEmpty()) return;
    // The list is empty only for an empty text, which has already returned, so there is a first
    // element.
    const TextFit::Fitted fitted = shownTexts().constFirst();
    p.setFont(fitted.font);
    for (const TextFit::Line& line : fitted.lines)
        style()->drawItemText(&p, line.rect,
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                              palette(), isEnabled(), line.text, QPalette::ButtonText);
}
