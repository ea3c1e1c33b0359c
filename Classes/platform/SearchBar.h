#pragma once
// A search bar: a text field with a search button beside it. textChanged
// reports the user's edits only (typing, deleting, the clear button), never
// a text set from code; the button and the keyboard's search key report
// searchButtonClicked.

#include <QWidget>

class QToolButton;
class TextField;

class SearchBar : public QWidget {
    Q_OBJECT
public:
    explicit SearchBar(QWidget* parent = nullptr);

    QString text() const;
    // Sets the text without reporting a change.
    void setText(const QString& text);
    void setPlaceholderText(const QString& text);

    TextField* field() const { return m_field; }
    QToolButton* searchButton() const { return m_button; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString& text);
    void searchButtonClicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TextField* m_field = nullptr;
    QToolButton* m_button = nullptr;
};
