#pragma once
// A scroll view like the tablet platform's: a content view of a set size
// that the user drags with a finger (or the mouse) and that glides on after
// a quick flick. The content offset is the content point at the view's
// top-left corner; insets add room around the content to scroll into.
// Paging is off and no scroll bars show.
//
// Callbacks, in the order a flick reports them: dragBegan, dragEnded(true),
// any number of scrolled, decelerationEnded. A drag released at rest
// reports dragEnded(false) and no deceleration. scrolled also follows every
// change of the offset made from code.

#include "DragPhases.h"
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QScrollArea>
#include <QScroller>

class ScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);

    // Subviews of the content go here, placed in content coordinates.
    QWidget* contentView() const { return m_content; }

    QSize contentSize() const { return m_contentSize; }
    void setContentSize(const QSize& size);

    QMargins contentInsets() const { return m_insets; }
    void setContentInsets(const QMargins& insets);

    // The offset stays within the scrollable range (insets included).
    QPoint contentOffset() const;
    void setContentOffset(const QPoint& offset, bool animated = false);

    // Lays `items` out in one row of the content: item i at i × pitch along
    // `orientation`, each `itemSize` large; the content becomes
    // count × pitch long and `depth` across. The row's earlier items that
    // are not among the new ones go away (later, so one of them may be the
    // sender of the call).
    void setRow(const QList<QWidget*>& items, Qt::Orientation orientation, int pitch, const QSize& itemSize,
                int depth);
    QList<QWidget*> rowItems() const;

    bool isDragging() const { return m_phases.dragging(); }
    bool isDecelerating() const { return m_phases.decelerating(); }

Q_SIGNALS:
    void dragBegan();
    void dragEnded(bool willDecelerate);
    void decelerationEnded();
    void scrolled();

protected:
    // Lets a subclass put its own content view in place of the plain one;
    // the view takes the content size.
    void replaceContentView(QWidget* view);
    // Lays the viewport out for the view's size now, also while hidden
    // (Qt sends a hidden widget's resize events only when it shows).
    void syncViewport();

private:
    void layoutContent();
    void scrollerStateChanged(QScroller::State state);

    QWidget* m_canvas = nullptr;  // content plus insets; the scroll area's widget
    QWidget* m_content = nullptr; // child of m_canvas at the top-left inset
    QSize m_contentSize;
    QMargins m_insets;
    QList<QPointer<QWidget>> m_row;
    DragPhases m_phases;
};
