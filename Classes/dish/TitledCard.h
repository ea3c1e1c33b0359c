#pragma once
// The card the dish panels stand on: cream paper with rounded corners under
// a terracotta title band of the panel's own height.

#include <QWidget>

class TitledCard : public QWidget {
public:
    TitledCard(int bandHeight, QWidget* parent);

    // A key on the card: a flat rounded button of `base` with `ink` text.
    static QString keyStyle(const QColor& base, const QColor& ink, int size);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_bandHeight;
};
