#pragma once
// A view that receives touches the way the tablet platform delivers them:
// began, moved and ended at a point in the view, with the tap count. A
// touch-up goes to the view that took the touch-down, wherever it ends.

#include "TapCounter.h"

#include <QPointF>
#include <QWidget>

class QMouseEvent;

class TouchView : public QWidget {
    Q_OBJECT
public:
    explicit TouchView(QWidget* parent = nullptr);

    int tapCount() const { return m_taps.count(); }

Q_SIGNALS:
    void touchBegan(QPointF pos, int tapCount);
    void touchMoved(QPointF pos);
    void touchEnded(QPointF pos, int tapCount);

protected:
    virtual void touchesBegan(const QPointF& pos, int tapCount);
    virtual void touchesMoved(const QPointF& pos);
    virtual void touchesEnded(const QPointF& pos, int tapCount);

    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TapCounter m_taps;
    bool m_down = false;
};
