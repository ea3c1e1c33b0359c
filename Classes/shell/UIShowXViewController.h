#pragma once
// A small pop-up with one text, in an upper variant (a bubble pointing
// down, shown above what it explains) or a lower one (pointing up, shown
// below it). A touch that ends on it asks the owner to close it.

#include "TouchView.h"

#include <QPointer>

class QLabel;
class UIShowXOwner;

class UIShowXViewController : public TouchView {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 150;

    explicit UIShowXViewController(QWidget* parent = nullptr);

    // YES: the upper variant, NO: the lower one.
    void setUpDowm(bool up);
    bool m_isup() const { return m_up; }
    // Sets the text of the variant chosen so far.
    void setMessage(const QString& text);
    void setLastViewController(UIShowXOwner* owner) { m_lastViewController = owner; }
    UIShowXOwner* lastViewController() const { return m_lastViewController; }

    // Every orientation, same layout.
    bool shouldAutorotateToInterfaceOrientation(int) { return true; }

    QWidget* view1() const { return m_view1; }
    QWidget* view2() const { return m_view2; }
    QLabel* label1() const { return m_label1; }
    QLabel* label2() const { return m_label2; }
    // The variant shown.
    QWidget* view() const { return m_up ? m_view1 : m_view2; }

protected:
    void touchesEnded(const QPointF& pos, int tapCount) override;

private:
    bool m_up = false;
    UIShowXOwner* m_lastViewController = nullptr; // not owned
    QWidget* m_view1;
    QWidget* m_view2;
    QLabel* m_label1;
    QLabel* m_label2;
};
