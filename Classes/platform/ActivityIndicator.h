#pragma once
// A spinning wheel of twelve spokes (the large white style) on a small dark
// plate, so it shows on light and dark screens alike. It takes no touches.

#include <QTimer>
#include <QWidget>

class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget* parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }
    // Steps turned since the wheel was made (tests see that it keeps turning).
    int stepCount() const { return m_steps; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer m_timer;
    int m_steps = 0;
};
