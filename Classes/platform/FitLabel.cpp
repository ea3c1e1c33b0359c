/*
 * Paints plain text through TextFit and leaves everything else to QLabel. drawsPlainText() makes
 * that choice for both paintEvent() and shownTexts(), so the two must keep using the same test:
 * paintEvent() takes the first fitted text without checking that there is one.
 */
#include "FitLabel.h"

#include <QPainter>
#include <QStyle>

FitLabel::FitLabel(QWidget* parent) : QLabel(parent) {}

FitLabel::FitLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void FitLabel::setMaxLines(int lines) {
    m_maxLines = qMax(0, lines);
    update();
}

void FitLabel::setLeastPixelSize(int size) {
    m_least = qMax(0, size);
    update();
}

bool FitLabel::drawsPlainText() const {
    if (text().isEmpty()) return false;
    if (textFormat() == Qt::RichText) return false;
    // Outside the two explicit formats the content decides: "a < b" can be fitted here, while
    // "<b>a</b>" goes to QLabel.
    return textFormat() == Qt::PlainText || !Qt::mightBeRichText(text());
}

// The margin comes off every side: contents of 100 by 40 with a margin of 5 leave 90 by 30.
QRect FitLabel::textBox() const {
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QList<TextFit::Fitted> FitLabel::shownTexts() const {
    if (!drawsPlainText()) return {};
    return {TextFit::fit(text(), font(), textBox(), alignment(), wordWrap() ? m_maxLines : 1, m_least)};
}

void FitLabel::paintEvent(QPaintEvent* e) {
    if (!drawsPlainText()) {
        QLabel::paintEvent(e);
        return;
    }
    // The frame and a styled background as the label draws them, then the text.
    QFrame::paintEvent(e);
    QPainter p(this);
    const TextFit::Fitted fitted = shownTexts().constFirst();
    p.setFont(fitted.font);
    for (const TextFit::Line& line : fitted.lines)
        style()->drawItemText(&p, line.rect,
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                              palette(), isEnabled(), line.text, foregroundRole());
}
