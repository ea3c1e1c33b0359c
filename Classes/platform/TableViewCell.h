#pragma once
// One row of a TableView. Views made with the cell (or its content view)
// as parent die with it; views given to placeView() belong to whoever
// placed them and are taken out of the cell before it goes away, so the
// same view can be shown again by a later cell.

#include "IndexPath.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class TableView;

class TableViewCell : public QWidget {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Blue, Gray };

    explicit TableViewCell(QWidget* parent = nullptr);
    ~TableViewCell() override;

    // The area the row's views go into; it makes way for the delete button.
    QWidget* contentView() const { return m_content; }
    // The default style's one line of text, made on first use.
    QLabel* textLabel();

    // Shows `view` in the content view without taking it: when the cell
    // goes away the view returns, hidden, to `home`. Without a home it waits
    // hidden in the table until a cell shows it again, and has no parent
    // once the table is gone.
    void placeView(QWidget* view, QWidget* home = nullptr);
    // Takes the placed views out now, to their homes or to `parking`.
    void releasePlacedViews(QWidget* parking = nullptr);

    // Clear unless set.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }
    // No highlight unless asked.
    void setSelectionStyle(SelectionStyle style);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }

    bool isSelected() const { return m_selected; }
    // The highlight's strength, 0 to 1 (fades out on an animated deselect).
    qreal highlight() const { return m_highlight; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    friend class TableView;
    void setSelected(bool selected, bool animated);
    void showDeleteButton(const QString& title, bool shown);
    QPushButton* deleteButton() const { return m_delete; }
    void layoutContent();
    void adoptPlacedViews();

    QWidget* m_content;
    QLabel* m_text = nullptr;
    QPushButton* m_delete = nullptr;
    QPointer<TableView> m_table;
    IndexPath m_path;
    struct Placed {
        QPointer<QWidget> view;
        QPointer<QWidget> home;
        bool pending = false; // waits until the cell is in a window
    };
    QList<Placed> m_placed;
    QColor m_background = Qt::transparent;
    SelectionStyle m_selectionStyle = SelectionStyle::None;
    bool m_selected = false;
    qreal m_highlight = 0;
    QPointF m_pressGlobal;
    QPoint m_pressOffset;
    bool m_pressed = false;
};
