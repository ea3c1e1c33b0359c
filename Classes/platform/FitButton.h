#pragma once
// A push button whose title always fits it (TextFit): drawn by the style as
// usual (style sheets included), with the title a little smaller when it
// must and cut with an ellipsis when even that is too wide. text() keeps
// the whole title.

#include "TextFit.h"

#include <QPushButton>

class FitButton : public QPushButton, public TextFit::Shown {
    Q_OBJECT
public:
    explicit FitButton(QWidget* parent = nullptr);
    explicit FitButton(const QString& text, QWidget* parent = nullptr);
    // A screen's button named `name` that never takes the keyboard focus, so
    // a tap on it leaves a field being typed alone.
    static FitButton* named(QWidget* parent, const char* name, const QString& text = QString());

    // Room kept free on the left, for a mark the background draws there.
    void setLeadingSpace(int points);
    // At most this many lines (1 by default; 0: what the height holds): a
    // title of words parted by blanks may stand on two lines rather than
    // shrink; one without a blank keeps to one line.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }

    QList<TextFit::Fitted> shownTexts() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRect titleBox() const;

    int m_leading = 0;
    int m_maxLines = 1;
};
