#pragma once
// The phases a kinetic scroller's states stand for, as the tablet reports
// them: a drag begins; it ends either gliding on or at rest; a glide ends
// when the scroller stops or a finger catches it.

#include <QScroller>

class DragPhases {
public:
    bool dragging() const { return m_dragging; }
    bool decelerating() const { return m_decelerating; }

    // Moves to the scroller's new state, reporting each phase change in order.
    template <typename Began, typename Ended, typename GlideEnded>
    void update(QScroller::State state, Began dragBegan, Ended dragEnded, GlideEnded decelerationEnded) {
        if (state == QScroller::Dragging && !m_dragging) {
            if (m_decelerating) {
                m_decelerating = false;
                decelerationEnded();
            }
            m_dragging = true;
            dragBegan();
            return;
        }
        if (m_dragging && state != QScroller::Dragging) {
            m_dragging = false;
            m_decelerating = state == QScroller::Scrolling;
            dragEnded(m_decelerating);
            return;
        }
        if (m_decelerating && state != QScroller::Scrolling) {
            m_decelerating = false;
            decelerationEnded();
        }
    }

private:
    bool m_dragging = false;
    bool m_decelerating = false;
};
