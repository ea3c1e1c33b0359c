#pragma once
// A row of titled segments of which one is selected, or none (index -1).
// valueChanged reports the user's choice of another segment only; choosing
// the selected one again and setSelectedIndex from code are silent.

#include "TextFit.h"

#include <QStringList>
#include <QWidget>

class SegmentedControl : public QWidget, public TextFit::Shown {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& titles = {}, QWidget* parent = nullptr);

    // New titles keep the selection when it is still a segment, else none.
    void setTitles(const QStringList& titles);
    QStringList titles() const { return m_titles; }
    int count() const { return int(m_titles.size()); }
    QString titleAt(int index) const { return m_titles.value(index); }

    int selectedIndex() const { return m_selected; }
    // An index outside the segments selects none.
    void setSelectedIndex(int index);

    // The segments share the width equally.
    QRect segmentRect(int index) const;
    int segmentAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    // Each segment's title as drawn, fitted to its segment.
    QList<TextFit::Fitted> shownTexts() const override;

Q_SIGNALS:
    void valueChanged(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QStringList m_titles;
    int m_selected = -1;
    int m_pressed = -1;
};
