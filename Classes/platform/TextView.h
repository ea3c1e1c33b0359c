#pragma once
// A text view for longer plain text: read-only unless made editable, clear
// background, no frame, wrapped at the view's width.

#include <QPlainTextEdit>

class TextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }

    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable) { setReadOnly(!editable); }

    void setTextColor(const QColor& color);
};
