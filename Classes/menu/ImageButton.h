#pragma once
// A custom button as the tablet draws it: a background image stretched over
// the frame and a centred title; nothing else (no frame, no focus mark).

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ImageButton(QWidget* parent = nullptr);

    // A null image leaves the button without a background.
    void setBackgroundImage(const QPixmap& image);
    QPixmap backgroundImage() const { return m_background; }
    void setTitleColor(const QColor& color);
    QColor titleColor() const { return m_titleColor; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_background;
    QColor m_titleColor = Qt::white;
};
