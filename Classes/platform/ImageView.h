#pragma once
// A view that shows one image stretched to its frame and, like the tablet
// platform's image view, takes no touches: they reach the view beneath.

#include <QPixmap>
#include <QWidget>

class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    ImageView(const QPixmap& image, QWidget* parent = nullptr);

    void setImage(const QPixmap& image);
    QPixmap image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_image;
};
