#pragma once
// The card the dish panels stand on: cream paper with rounded corners under
// a terracotta title band of the panel's own height.

#include <QColor>
#include <QWidget>

class QPushButton;

class TitledCard : public QWidget {
public:
    TitledCard(int bandHeight, QWidget* parent);

    // The cancelling keys and the taste keys of the panels.
    static inline const QColor kCancelKey{0x8A, 0x6A, 0x52};
    static inline const QColor kTasteKey{0x7A, 0x8B, 0x4E};
    // The panels' text and the band's terracotta, also their figures' colour.
    static inline const QColor kInk{0x3A, 0x2A, 0x20};
    static inline const QColor kTerracotta{0xB5, 0x4A, 0x2C};

    // A key on the card: a flat rounded button of `base` with `ink` text.
    static QString keyStyle(const QColor& base, const QColor& ink, int size);
    // Such a key on `card`, named `name`, at `frame`.
    static QPushButton* addKey(QWidget* card, const char* name, const QRect& frame, const QString& text,
                               const QColor& base, const QColor& ink, int size);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_bandHeight;
};
