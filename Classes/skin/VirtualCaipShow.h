#pragma once
// One dish tile of a dish-tile form: up to four views placed by the skin
// (picture, name, price, quick-select button) that show whatever dish the
// form's page puts on the tile. The tile belongs to its form; its views
// belong to the welcome screen's view from createAndShow() until destroy().
// Tapping the picture (routed by the form) opens the detail or toggles the
// dish; the quick-select button of a tile with a picture always toggles: a
// first tap orders one portion (or takes the dish's line back from the
// deleted list; a set opens its panel or detail, which order it with its
// dishes), the next takes the unsent line off again. On a tile without a
// picture the quick-select button does nothing.

#include "NSCaipClass.h"

#include "ImageView.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRectF>
#include <QString>

class VirtualForm;

class VirtualCaipShow {
public:
    VirtualCaipShow() = default;
    ~VirtualCaipShow();
    VirtualCaipShow(const VirtualCaipShow&) = delete;
    VirtualCaipShow& operator=(const VirtualCaipShow&) = delete;

    // The dish's thumbnail from the picture folder, else a demo dish's own
    // picture among the resources; null when there is none.
    static QPixmap thumbnail(const NSCaipClass& caip);

    // Creates the views the tile lacks (those with a non-empty rectangle).
    void createAndShow(QWidget* view);
    // Removes the views and forgets them.
    void destroy();
    void showCaip(const CaipPtr& caip);
    // Empties the tile; the views stay.
    void clean();
    // The toggle, then the form redraws its order marks.
    void selCaip();
    // YES when a line was added or taken back.
    bool selCaipOK();
    // The dish's detail, when the tile shows one.
    void showBigCaip();
    // The sold-out mark over the picture's corner while the dish shown is
    // sold out (SoldOutList), none otherwise: at every dish shown and at
    // every redraw of the form's marks.
    void markSoldOut();
    QLabel* soldOutMark() const { return m_soldOutMark; }

    // The picture's frame: the tile's touch area (empty without a picture).
    QRectF imageFrame() const;

    ImageView* caipImage() const { return m_caipImage; }
    QLabel* caipName() const { return m_caipName; }
    QLabel* caipPrice() const { return m_caipPrice; }
    QPushButton* caipQuickSel() const { return m_caipQuickSel; }
    QWidget* quickCaipView() const { return m_quickCaipView; }
    void setQuickCaipView(QWidget* v) { m_quickCaipView = v; }
    const CaipPtr& nowcaip() const { return m_nowcaip; }

    // Number of the tile on its form, from 1 (names its views).
    int number() const { return m_number; }
    void setNumber(int n) { m_number = n; }
    VirtualForm* supForm() const { return m_supForm; }
    void setSupForm(VirtualForm* f) { m_supForm = f; }
    bool isShowBig() const { return m_isShowBig; }
    void setIsShowBig(bool v) { m_isShowBig = v; }
    QRectF locationI() const { return m_locationI; }
    void setLocationI(const QRectF& r) { m_locationI = r; }
    QRectF locationN() const { return m_locationN; }
    void setLocationN(const QRectF& r) { m_locationN = r; }
    QRectF locationP() const { return m_locationP; }
    void setLocationP(const QRectF& r) { m_locationP = r; }
    QRectF locationS() const { return m_locationS; }
    void setLocationS(const QRectF& r) { m_locationS = r; }
    float sizeN() const { return m_sizeN; }
    void setSizeN(float s) { m_sizeN = s; }
    float sizeP() const { return m_sizeP; }
    void setSizeP(float s) { m_sizeP = s; }
    QColor colorN() const { return m_colorN; }
    void setColorN(const QColor& c) { m_colorN = c; }
    QColor colorP() const { return m_colorP; }
    void setColorP(const QColor& c) { m_colorP = c; }
    QString quickSelSkinPath() const { return m_quickSelSkinPath; }
    void setQuickSelSkinPath(const QString& p) { m_quickSelSkinPath = p; }

private:
    QPointer<ImageView> m_caipImage;
    QPointer<QLabel> m_caipName;
    QPointer<QLabel> m_caipPrice;
    QPointer<QPushButton> m_caipQuickSel;
    QPointer<QWidget> m_quickCaipView;
    QPointer<QLabel> m_soldOutMark;
    QColor m_colorN = Qt::black;
    QColor m_colorP = Qt::black;
    float m_sizeN = 0;
    float m_sizeP = 0;
    QRectF m_locationS, m_locationI, m_locationN, m_locationP;
    bool m_isShowBig = true;
    CaipPtr m_nowcaip;
    QString m_quickSelSkinPath;
    VirtualForm* m_supForm = nullptr; // owns the tile
    int m_number = 0;
};
