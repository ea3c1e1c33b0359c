/*
 * Keeps the latest valid frame from the sink and paints it scaled to fit on black.
 */
#include "VideoSurface.h"

#include <QPainter>
#include <QVideoSink>

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent), m_sink(new QVideoSink(this)) {
    setObjectName(QStringLiteral("videoSurface"));
    // Qt no longer clears the background, so paintEvent() must cover the whole widget, hence the
    // black fill first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // An invalid frame leaves the last picture standing.
        if (!frame.isValid()) return;
        m_frame = frame;
        update();
    });
}

VideoSurface::~VideoSurface() = default;

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_frame.isValid()) return;
    QVideoFrame::PaintOptions options;
    options.backgroundColor = Qt::black;
    options.aspectRatioMode = Qt::KeepAspectRatio;
    m_frame.paint(&p, QRectF(rect()), options);
}
