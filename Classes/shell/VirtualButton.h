#pragma once
// A button drawn from image files: a rectangle in a view (its touch area),
// a normal and a pressed image, an optional label and badge, a tag and a
// function text. It is no view itself: it puts an image view (and a label)
// into the view its owner gives it and answers the owner's touch tests.
// Owners pass each touch to their buttons in order and stop at the first
// that answers YES.

#include "ImageView.h"

#include <QColor>
#include <QLabel>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>


class VirtualButton {
public:
    VirtualButton() = default;
    ~VirtualButton();
    VirtualButton(const VirtualButton&) = delete;
    VirtualButton& operator=(const VirtualButton&) = delete;

    void create(QWidget* view, const QRectF& location, const QString& upImage, const QString& downImage);
    void showButtonUp(QWidget* view);
    // Strictly inside `location` (the border is outside).
    bool hitTest(const QPointF& point) const;
    bool onButtonDown(const QPointF& point, QWidget* view);
    bool onButtonUp(const QPointF& point, QWidget* view);
    void unShowButton();

    // Stores the label for later drawing.
    void setText(const QString& text, const QColor& color, const std::optional<QFont>& font);
    // Draws the label over the whole rectangle on a clear background. With
    // text, colour and font all absent the stored label is drawn.
    void setText(const QString& text, const QColor& color, const std::optional<QFont>& font, QWidget* view);
    // Draws the label at the rectangle's top-left corner, of the given size,
    // on the given background.
    void setText(const QString& text, const QColor& textColor, const QColor& backColor, const QSizeF& size,
                 const std::optional<QFont>& font, QWidget* view);
    void removeText();
    // A mark over the button's top-left corner, of the given size, on the
    // given background, beside the label (which stays): one at a time.
    void setMark(const QString& text, const QColor& textColor, const QColor& backColor, const QSizeF& size,
                 const std::optional<QFont>& font, QWidget* view);
    void removeMark();
    QLabel* mark() const { return m_mark; }

    // Pressed image, function, image source, rectangle and tag of `button`;
    // nothing else, so the copy shows nothing until it is pressed.
    static std::unique_ptr<VirtualButton> copyButton(const VirtualButton& button);

    QRectF location() const { return m_location; }
    void setLocation(const QRectF& r) { m_location = r; }
    QString func() const { return m_func; }
    void setFunc(const QString& f) { m_func = f; }
    QString upImageView() const { return m_upImageView; }
    void setUpImageView(const QString& name) { m_upImageView = name; }
    QString downImageView() const { return m_downImageView; }
    void setDownImageView(const QString& name) { m_downImageView = name; }
    ImageView* imageView() const { return m_imageView; }
    void setImageView(ImageView* v) { m_imageView = v; }
    bool isResImage() const { return m_isResImage; }
    void setIsResImage(bool v) { m_isResImage = v; }
    QLabel* ladel() const { return m_ladel; }
    void setLadel(QLabel* l) { m_ladel = l; }
    int m_tag() const { return m_tagValue; }
    void setM_tag(int t) { m_tagValue = t; }
    QWidget* quickCaipView() const { return m_quickCaipView; }
    // The old badge stays where it is: owners take it off first.
    void setQuickCaipView(QWidget* v) { m_quickCaipView = v; }
    QWidget* supView() const { return m_supView; }
    QString ladeltext() const { return m_ladeltext; }
    void setLadeltext(const QString& t) { m_ladeltext = t; }
    QColor ladelColor() const { return m_ladelColor; }
    void setLadelColor(const QColor& c) { m_ladelColor = c; }
    std::optional<QFont> ladelFont() const { return m_ladelFont; }
    void setLadelFont(const std::optional<QFont>& f) { m_ladelFont = f; }

private:
    void showImage(const QString& name, QWidget* view, bool pressed);
    void drawLabel(const QString& text, const QColor& textColor, const QColor& backColor, const QRect& frame,
                   const std::optional<QFont>& font, QWidget* view);

    QRectF m_location;
    QString m_func;
    QString m_upImageView;
    QString m_downImageView;
    QPointer<ImageView> m_imageView;
    bool m_isResImage = true;
    QPointer<QLabel> m_ladel;
    QPointer<QLabel> m_mark;
    int m_tagValue = 0;
    QPointer<QWidget> m_quickCaipView;
    QPointer<QWidget> m_supView;
    QString m_ladeltext;
    QColor m_ladelColor;
    std::optional<QFont> m_ladelFont;
};
