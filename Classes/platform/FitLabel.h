#pragma once
// A label whose text always fits its frame (TextFit): a little smaller when
// it must, cut with an ellipsis when even that is too wide. Word-wrapped
// labels use as many lines as their height holds, or the lines asked for.
// text() keeps the whole text; only the drawing fits it.

#include "TextFit.h"

#include <QLabel>

class FitLabel : public QLabel, public TextFit::Shown {
    Q_OBJECT
public:
    explicit FitLabel(QWidget* parent = nullptr);
    explicit FitLabel(const QString& text, QWidget* parent = nullptr);

    // At most this many lines when the label wraps (0: what the height holds).
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // The smallest size the text may shrink to (0: TextFit's own least).
    void setLeastPixelSize(int size);
    int leastPixelSize() const { return m_least; }

    // The text as drawn now; nothing for a picture or rich text.
    QList<TextFit::Fitted> shownTexts() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool drawsPlainText() const;
    QRect textBox() const;

    int m_maxLines = 0;
    int m_least = 0;
};
