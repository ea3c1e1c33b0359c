#pragma once
// The picture of a movie drawn as a plain widget: the frames a video sink
// receives, aspect-fit on black. Being no window of its own, it stays under
// whatever its holder lays over it (a close mark, a turning wheel), which a
// native video window would cover.

#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

class VideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    // Where a media player sends its frames.
    QVideoSink* videoSink() const { return m_sink; }
    // A frame has been drawn since the last play began.
    bool hasPicture() const { return m_frame.isValid(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVideoSink* m_sink;
    QVideoFrame m_frame;
};
