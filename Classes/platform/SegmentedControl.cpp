/*
 * Draws a row of titled segments and turns a press and release into a choice. Painting, hit
 * testing and the reported texts all take their geometry from segmentRect, so what is drawn and
 * what reacts agree. The selected and the pressed segment are kept as indexes, with -1 for none.
 */
#include "SegmentedControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kTint(0, 122, 255);
constexpr qreal kRadius = 5.0;
} // namespace

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent) : QWidget(parent), m_titles(titles) {
    setFocusPolicy(Qt::NoFocus);
}

void SegmentedControl::setTitles(const QStringList& titles) {
    m_titles = titles;
    // With a selection of 3, going down to two titles selects none, while a selection of 1 stays.
    // The press is dropped as well, so a release that follows cannot choose a segment by an index
    // from the old titles.
    if (m_selected >= count()) m_selected = -1;
    m_pressed = -1;
    updateGeometry();
    update();
}

void SegmentedControl::setSelectedIndex(int index) {
    m_selected = (index >= 0 && index < count()) ? index : -1;
    update();
}

QRect SegmentedControl::segmentRect(int index) const {
    if (index < 0 || index >= count()) return {};
    // Multiplying before dividing makes neighbours share an edge and leaves no gap at the right: a
    // width of 100 in three segments has edges at 0, 33, 66 and 100.
    const int left = width() * index / count();
    const int right = width() * (index + 1) / count();
    return QRect(left, 0, right - left, height());
}

int SegmentedControl::segmentAt(const QPoint& pos) const {
    for (int i = 0; i < count(); ++i)
        if (segmentRect(i).contains(pos)) return i;
    return -1;
}

QSize SegmentedControl::sizeHint() const {
    int widest = 0;
    // Segments are equally wide, so the widest title decides for all: titles 30 and 50 wide ask
    // for 2 × (50 + 24) = 148. With no titles there is still room for one segment.
    for (const QString& t : m_titles) widest = qMax(widest, fontMetrics().horizontalAdvance(t));
    return QSize(qMax(1, count()) * (widest + 24), fontMetrics().height() + 14);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, kRadius, kRadius);
    p.fillPath(outline, Qt::white);
    for (int i = 0; i < count(); ++i) {
        const QRect r = segmentRect(i);
        const bool selected = i == m_selected;
        const bool pressed = i == m_pressed && !selected;
        if (selected || pressed) {
            p.save();
            // The clip makes the fill of the end segments follow the rounded corners; restoring
            // the painter lifts it before the title is drawn.
            p.setClipPath(outline);
            p.fillRect(r, selected ? kTint : QColor(kTint.red(), kTint.green(), kTint.blue(), 40));
            p.restore();
        }
        p.setPen(selected ? Qt::white : kTint);
        TextFit::draw(p, TextFit::fit(m_titles.at(i), font(), r, Qt::AlignCenter));
        if (i > 0) {
            p.setPen(QPen(kTint, 1.0));
            p.drawLine(QPointF(r.left() + 0.5, frame.top()), QPointF(r.left() + 0.5, frame.bottom()));
        }
    }
    p.setPen(QPen(kTint, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

QList<TextFit::Fitted> SegmentedControl::shownTexts() const {
    QList<TextFit::Fitted> out;
    for (int i = 0; i < count(); ++i)
        out << TextFit::fit(m_titles.at(i), font(), segmentRect(i), Qt::AlignCenter);
    return out;
}

void SegmentedControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_pressed = segmentAt(e->position().toPoint());
    update();
}

// A segment is chosen when the touch lifts inside the segment it went down on.
void SegmentedControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // The press is cleared ahead of the checks, so its tint goes wherever the touch lifts.
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    if (pressed < 0 || segmentAt(e->position().toPoint()) != pressed || pressed == m_selected) return;
    // Stored before the signal, so a slot that reads selectedIndex gets the new choice.
    m_selected = pressed;
    Q_EMIT valueChanged(m_selected);
}
