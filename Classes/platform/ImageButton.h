#pragma once
// A custom button as the tablet draws it: a background image stretched over
// the frame and a centred title that fits it (TextFit); nothing else (no
// frame, no focus mark).

#include "TextFit.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class ImageButton : public QAbstractButton, public TextFit::Shown {
    Q_OBJECT
public:
    explicit ImageButton(QWidget* parent = nullptr);

    // A null image leaves the button without a background.
    void setBackgroundImage(const QPixmap& image);
    QPixmap backgroundImage() const { return m_background; }
    void setTitleColor(const QColor& color);
    QColor titleColor() const { return m_titleColor; }

    // Room kept free on the left, for a mark the background draws there.
    void setLeadingSpace(int points);

    QList<TextFit::Fitted> shownTexts() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_background;
    QColor m_titleColor = Qt::white;
    int m_leading = 0;
};
