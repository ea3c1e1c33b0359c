#include "MyScrollView.h"

#include "NSServer.h"
#include "TextUtil.h"

#include <QDir>
#include <QFileInfo>

MyScrollView::MyScrollView(const QRect& frame, const QString& name, QWidget* parent) : ZoomView(parent) {
    setObjectName(QStringLiteral("scrollView"));
    setGeometry(frame);
    m_image = loadPicture(name);
    setImage(m_image);
    // The content is the orientation's box whatever the frame; a frame change
    // (setFrame) makes the frame the box.
    setBoxSize(NSServer::getIsHengB() ? kLandscapeBox : kPortraitBox);
    setZoomScale(kMinZoom);
    connect(this, &ZoomView::tapped, this, [this](QPointF, int count) { tap(count); });
}

QPixmap MyScrollView::loadPicture(const QString& name) {
    QPixmap picture;
    if (name.isEmpty()) return picture;
    // Only a plain name can be a file of the picture folder; anything else
    // is a path of its own.
    const QString stored = QDir(NSServer::getCaippicPath()).filePath(name);
    if (TextUtil::isSafeFileName(name) && QFileInfo(stored).isFile())
        picture.loadFromData(NSServer().readCaipImage(stored));
    else
        picture.load(name);
    return picture;
}

void MyScrollView::tap(int tapCount) {
    if (tapCount == 2) return;
    // The platform keeps the scale in single precision.
    setZoomScale(float(zoomScale() * kTapZoom));
}
