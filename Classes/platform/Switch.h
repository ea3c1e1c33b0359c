#pragma once
// An on/off switch. valueChanged reports the user's flips only; setOn from
// code is silent, as the screens read the state when they need it.

#include <QAbstractButton>

class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on);

    QSize sizeHint() const override;

Q_SIGNALS:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent* e) override;
};
