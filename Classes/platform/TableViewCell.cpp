/*
 * Draws one table row and tracks the views lent to it, its selection highlight, its delete button
 * and the press that may become a tap. Lent views are kept in a list from placement, through a
 * possible wait until the cell gets a parent or is shown, to their release. Selection changes set
 * or fade the highlight strength that painting reads. Taps and delete presses are handed to the
 * table, if there is one.
 */
#include "TableViewCell.h"

#include "Animator.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "PlatformFont.h"
#include "TableView.h"

#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

namespace {
const int kDeleteWidth = 82;
const qreal kTapSlop = 10.0;
} // namespace

TableViewCell::TableViewCell(QWidget* parent) : QWidget(parent), m_content(new QWidget(this)) {
    m_content->setObjectName(QStringLiteral("contentView"));
    setAttribute(Qt::WA_NoSystemBackground);
}

// Has to happen here: QWidget's destructor deletes m_content with everything still inside it, lent
// views included.
TableViewCell::~TableViewCell() { releasePlacedViews(); }

QLabel* TableViewCell::textLabel() {
    if (!m_text) {
        m_text = new FitLabel(m_content);
        m_text->setObjectName(QStringLiteral("textLabel"));
        // The platform's default cell text.
        m_text->setFont(PlatformFont::boldSystem(20));
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        layoutContent();
        m_text->show();
    }
    return m_text;
}

void TableViewCell::placeView(QWidget* view, QWidget* home) {
    if (!view) return;
    // A cell still on its own takes the view when it joins a window: moving
    // a view between windows walks the whole focus chain of the old one.
    const bool pending = isWindow() && !isVisible();
    if (!pending) {
        view->setParent(m_content);
        view->show();
    }
    // Placing the same view again updates its entry, so release handles it once and uses the
    // latest home.
    for (Placed& p : m_placed)
        if (p.view == view) {
            p.home = home;
            p.pending = pending;
            return;
        }
    m_placed.append(Placed{view, home, pending});
}

void TableViewCell::adoptPlacedViews() {
    for (Placed& p : m_placed) {
        if (!p.pending) continue;
        p.pending = false;
        if (!p.view) continue;
        // Changing the parent moves a widget to (0, 0) and hides it, so the geometry it was given
        // while waiting is put back and it is shown again.
        const QRect frame = p.view->geometry();
        p.view->setParent(m_content);
        p.view->setGeometry(frame);
        p.view->show();
    }
}

bool TableViewCell::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) adoptPlacedViews();
    return QWidget::event(e);
}

void TableViewCell::releasePlacedViews(QWidget* parking) {
    // The list is emptied first, so a second call, such as the destructor's after an explicit
    // release, finds nothing to do. Pending views were never moved into this cell and keep the
    // parent they have.
    const QList<Placed> placed = std::exchange(m_placed, {});
    for (const Placed& p : placed) {
        // A view a later cell has taken already stays where it is.
        if (!p.view || p.pending || p.view->parentWidget() != m_content) continue;
        p.view->hide();
        p.view->setParent(p.home ? p.home.data() : parking);
    }
}

void TableViewCell::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    m_selectionStyle = style;
    update();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    m_selected = selected;
    auto* running = findChild<QVariantAnimation*>(QStringLiteral("deselect"), Qt::FindDirectChildrenOnly);
    if (running) {
        // A stopped animation is deleted later, not at once. Without its name it can't be found
        // here again in the meantime.
        running->setObjectName(QString());
        running->stop();
    }
    if (selected || !animated || Animator::isInstant() || m_highlight <= 0) {
        m_highlight = selected ? 1.0 : 0.0;
        update();
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setObjectName(QStringLiteral("deselect"));
    fade->setDuration(300);
    // Starts from the current strength, so a fade interrupted at 0.4 goes on from 0.4 without a
    // jump.
    fade->setStartValue(m_highlight);
    fade->setEndValue(0.0);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_highlight = v.toReal();
        update();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TableViewCell::showDeleteButton(const QString& title, bool shown) {
    if (shown && !m_delete) {
        m_delete = new FitButton(title, this);
        m_delete->setObjectName(QStringLiteral("deleteButton"));
        m_delete->setFocusPolicy(Qt::NoFocus);
        m_delete->setFont(PlatformFont::boldSystem(16));
        m_delete->setStyleSheet(QStringLiteral("QPushButton { background: #e0362c; color: white; border: none; }"
                                               "QPushButton:pressed { background: #b82a22; }"));
        connect(m_delete, &QPushButton::clicked, this, [this] {
            if (m_table) m_table->commitDelete(m_path);
        });
    }
    if (m_delete) {
        m_delete->setText(title);
        m_delete->setEnabled(shown);
        m_delete->setVisible(shown);
    }
    layoutContent();
}

void TableViewCell::layoutContent() {
    // isVisibleTo() counts the button even while the cell itself is not on screen yet. With the
    // button, a cell 320 wide gets content 238 wide, text 218 wide and the button at x = 238.
    const bool editing = m_delete && m_delete->isVisibleTo(this);
    const int w = width() - (editing ? kDeleteWidth : 0);
    m_content->setGeometry(0, 0, qMax(0, w), height());
    if (m_delete) m_delete->setGeometry(width() - kDeleteWidth, 0, kDeleteWidth, height());
    if (m_text) m_text->setGeometry(10, 0, qMax(0, w - 20), height());
}

void TableViewCell::resizeEvent(QResizeEvent*) { layoutContent(); }

void TableViewCell::paintEvent(QPaintEvent*) {
    const bool highlighted = m_highlight > 0 && m_selectionStyle != SelectionStyle::None;
    if (m_background.alpha() == 0 && !highlighted) return; // clear: nothing to draw
    QPainter p(this);
    if (m_background.alpha() > 0) p.fillRect(rect(), m_background);
    if (highlighted) {
        QColor c = m_selectionStyle == SelectionStyle::Blue ? QColor(4, 122, 224) : QColor(190, 190, 190);
        // The strength scales the opacity, so at 0.5 the background shows half through.
        c.setAlphaF(float(c.alphaF() * m_highlight));
        p.fillRect(rect(), c);
    }
}

void TableViewCell::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // The press stays accepted, so this cell also receives the release, even outside the row; that
    // is why the release checks the position against rect().
    m_pressed = true;
    m_pressGlobal = e->globalPosition();
    m_pressOffset = m_table ? m_table->contentOffset() : QPoint();
}

void TableViewCell::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(e);
    m_pressed = false;
    // A drag that scrolled the list, or moved off the spot, selects nothing.
    const bool tap = QLineF(m_pressGlobal, e->globalPosition()).length() <= kTapSlop &&
                     (!m_table || m_table->contentOffset() == m_pressOffset) && rect().contains(e->position().toPoint());
    if (tap && m_table) m_table->cellTapped(this);
}
