#pragma once
// The toast's view: one line or a few of text on a dark rounded plate. A
// touch that ends on it asks its owner to close it.

#include "TouchView.h"

#include <functional>

class QLabel;

class UIMessageShowViewController : public TouchView {
    Q_OBJECT
public:
    explicit UIMessageShowViewController(QWidget* parent = nullptr);

    void showMessage(const QString& text);
    QString message() const;
    QLabel* messageLabel() const { return m_messageLabel; }

    // Every orientation, same layout.
    bool shouldAutorotateToInterfaceOrientation(int) { return true; }

    // Run when a touch ends on the toast (the owner's clearShow).
    void setOnTouched(std::function<void()> fn) { m_onTouched = std::move(fn); }

Q_SIGNALS:
    void touched();

protected:
    void touchesEnded(const QPointF& pos, int tapCount) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void fitText();

    QLabel* m_messageLabel;
    std::function<void()> m_onTouched;
};
