/*
 * Runs one movie at a time inside a view that can move between a rectangle of its parent and the
 * whole window. start() ends the previous play, builds the view and its surface, places them and
 * then starts the backend, which answers through reportPicture(), reportEnd() and reportError().
 * Endings, errors and leaving full screen are signalled from the event loop, not from inside the
 * call that caused them. Each queued report carries the value m_play had when it was made and is
 * dropped if start() or stop() has changed it since.
 */
#include "MoviePlayer.h"

#include "ActivityIndicator.h"
#include "QtMoviePlayer.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

MoviePlayer::Factory& factory() {
    static MoviePlayer::Factory f;
    return f;
}

constexpr int kCloseMark = 44; // the touch area of the close mark, full screen

} // namespace

// The black frame the surface fills; full screen it also follows the window
// and takes the touches that leave full screen.
class MoviePlayer::View : public QWidget {
public:
    // The window colour is set to black and filled automatically, which is why paintEvent() can
    // stay empty.
    View(MoviePlayer* player, QWidget* parent) : QWidget(parent), m_player(player) {
        setObjectName(QStringLiteral("moviePlayerView"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        setFocusPolicy(Qt::StrongFocus);
        m_wheel = new ActivityIndicator(this);
        m_wheel->setObjectName(QStringLiteral("movieLoading"));
        m_wheel->resize(72, 72);
        m_wheel->hide();
    }
    // start() calls this before placeView(), so that setFullScreen() finds the surface and can
    // make it transparent to the mouse.
    void setSurface(QWidget* surface) {
        m_surface = surface;
        fitSurface();
    }
    void setLoading(bool on) {
        m_wheel->setVisible(on);
        if (on) {
            m_wheel->startAnimating();
            m_wheel->raise();
        } else {
            m_wheel->stopAnimating();
        }
    }
    // Asks whether the wheel itself is hidden, so the answer holds even while this view is not on
    // screen.
    bool isLoading() const { return m_wheel->isVisibleTo(this); }
    void setFullScreen(bool on) {
        m_fullScreen = on;
        // In a rectangle the screen beneath decides what a touch does.
        setAttribute(Qt::WA_TransparentForMouseEvents, !on);
        // The surface never takes the mouse itself; full screen, its touches therefore reach this
        // view's handlers.
        if (m_surface) m_surface->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { fitSurface(); }
    // Leaving clears m_fullScreen at once, so the release that ends this double click is ignored
    // below.
    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (m_fullScreen) m_player->userLeftFullScreen();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (m_fullScreen && closeMarkRect().contains(e->position().toPoint())) m_player->userLeftFullScreen();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (m_fullScreen && e->key() == Qt::Key_Escape) {
            m_player->userLeftFullScreen();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent*) override {}

private:
    // 8 in from the top right corner: in a view 1000 wide the mark covers x from 948 up to 992.
    QRect closeMarkRect() const { return QRect(width() - kCloseMark - 8, 8, kCloseMark, kCloseMark); }
    void fitSurface() {
        if (m_surface) m_surface->setGeometry(rect());
        if (m_mark) m_mark->setGeometry(closeMarkRect());
        // Over the surface, for the same reason as the close mark.
        m_wheel->move(rect().center() - m_wheel->rect().center());
        // Raised before the mark, so the stack from below is surface, wheel, close mark.
        m_wheel->raise();
        ensureMark();
    }
    // The close mark lies over the surface (a native video surface would
    // hide anything this view paints itself).
    void ensureMark() {
        if (!m_fullScreen) {
            if (m_mark) m_mark->hide();
            return;
        }
        if (!m_mark) {
            m_mark = new Mark(this);
            m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        m_mark->setGeometry(closeMarkRect());
        m_mark->show();
        m_mark->raise();
    }
    class Mark : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r = QRectF(rect()).adjusted(6, 6, -6, -6);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 60));
            p.drawEllipse(r);
            p.setPen(QPen(QColor(255, 255, 255, 220), 3, Qt::SolidLine, Qt::RoundCap));
            // A mark of 44 gives a circle 32 wide, so each arm of the cross reaches about 9 from
            // the centre both ways.
            const qreal d = r.width() * 0.28;
            p.drawLine(r.center() + QPointF(-d, -d), r.center() + QPointF(d, d));
            p.drawLine(r.center() + QPointF(-d, d), r.center() + QPointF(d, -d));
        }
    };

    MoviePlayer* m_player;
    QPointer<QWidget> m_surface;
    QPointer<QWidget> m_mark;
    ActivityIndicator* m_wheel = nullptr;
    bool m_fullScreen = false;

    friend class MoviePlayer;
};

std::unique_ptr<MoviePlayer> MoviePlayer::create() {
    // An empty factory, the initial state, means the Qt backend.
    if (factory()) return factory()();
    return std::make_unique<QtMoviePlayer>();
}

void MoviePlayer::setFactory(Factory f) { factory() = std::move(f); }

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer() {
    // Subclasses stop their playback in their own destructor; the view is ours.
    if (m_view) {
        // stop() clears m_view, so this runs only when the view was not already given up. The
        // filter goes first, as the window can outlive the player.
        if (m_parent && m_parent->window()) m_parent->window()->removeEventFilter(this);
        delete m_view.data();
    }
}

QWidget* MoviePlayer::view() const { return m_view.data(); }

bool MoviePlayer::isLoading() const { return m_playing && m_view && m_view->isLoading(); }

void MoviePlayer::play(const QString& path, QWidget* parent, const QRect& frame) { start(path, parent, frame, false); }

void MoviePlayer::playFullScreen(const QString& path, QWidget* parent) { start(path, parent, QRect(), true); }

void MoviePlayer::start(const QString& path, QWidget* parent, const QRect& frame, bool fullScreen) {
    // Must come before the fields are overwritten: it removes the event filter through the old
    // m_parent.
    stop();
    // Counted here as well as in stop(), which returns early when nothing plays. Replacing play 3
    // makes it 4 there and 5 here.
    ++m_play;
    m_path = path;
    m_error.clear();
    m_parent = parent;
    m_frame = frame;
    m_fullScreen = fullScreen;
    m_endReported = m_leaveReported = false;
    m_playing = true;

    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
        // No view exists yet, and the report is queued, so play() returns to its caller before
        // failed is emitted.
        reportError(tr("The movie file %1 does not exist.").arg(info.fileName()));
        return;
    }
    if (parent) {
        m_view = new View(this, parent);
        m_view->setSurface(createSurface(m_view));
    }
    placeView();
    if (m_view) {
        m_view->setLoading(true);
        // On screen now: starting the backend may hold the main loop.
        if (m_view->isVisible()) m_view->repaint();
    }
    // Last, so a backend that reports its picture at once finds the wheel on and can switch it
    // off.
    startPlayback(path);
}

void MoviePlayer::reportPicture() {
    if (m_view) m_view->setLoading(false);
}

void MoviePlayer::setFullScreen(bool on) {
    if (m_fullScreen == on) return;
    m_fullScreen = on;
    placeView();
    if (!on && m_playing) {
        const quint64 play = m_play;
        // Leaving is signalled at most once per play. stop() clears m_fullScreen directly and so
        // does not signal it.
        post([this, play] {
            if (play != m_play || m_leaveReported) return;
            m_leaveReported = true;
            Q_EMIT leftFullScreen();
        });
    }
}

void MoviePlayer::userLeftFullScreen() { setFullScreen(false); }

void MoviePlayer::placeView() {
    if (!m_view || !m_parent) return;
    QWidget* window = m_parent->window();
    if (m_fullScreen) {
        // Over everything in the window, and with it when it turns.
        m_view->setParent(window);
        // The window's resizes arrive through eventFilter(), which keeps this geometry current
        // until the filter is removed.
        m_view->setGeometry(window->rect());
        window->installEventFilter(this);
    } else {
        window->removeEventFilter(this);
        m_view->setParent(m_parent);
        m_view->setGeometry(m_frame);
    }
    m_view->setFullScreen(m_fullScreen);
    // An empty frame in rectangle mode hides the view, but playback goes on.
    const bool shown = m_fullScreen || !m_frame.isEmpty();
    m_view->setVisible(shown);
    if (shown) {
        m_view->raise();
        if (m_fullScreen) m_view->setFocus();
    }
}

void MoviePlayer::stop() {
    // Neither reportEnd() nor reportError() clears m_playing, so a movie that has ended keeps its
    // view until this is called.
    if (!m_playing) return;
    m_playing = false;
    ++m_play; // nothing more is reported for this play
    stopPlayback();
    if (m_parent && m_parent->window()) m_parent->window()->removeEventFilter(this);
    if (m_view) {
        m_view->hide();
        // The view is deleted later from the event loop, but clearing m_view lets start() make a
        // new one immediately.
        m_view->deleteLater();
        m_view = nullptr;
    }
    m_fullScreen = false;
}

void MoviePlayer::reportEnd() {
    const quint64 play = m_play;
    post([this, play] {
        // Of several end or error reports for one play only the first delivered counts, since both
        // set m_endReported.
        if (play != m_play || m_endReported) return;
        m_endReported = true;
        Q_EMIT finished();
    });
}

void MoviePlayer::reportError(const QString& message) {
    const quint64 play = m_play;
    post([this, play, message] {
        if (play != m_play || m_endReported) return;
        m_error = message;
        m_endReported = true;
        Q_EMIT failed(message);
        if (play != m_play) return; // the owner stopped or replayed in its handler
        // A failure also finishes the play: the owner gets failed first, then finished.
        Q_EMIT finished();
    });
}

void MoviePlayer::post(std::function<void()> fn) {
    // Queued on the player itself, so Qt discards the call if the player is destroyed before it
    // runs.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

bool MoviePlayer::eventFilter(QObject* watched, QEvent* event) {
    if (m_fullScreen && m_view && m_parent && watched == m_parent->window() && event->type() == QEvent::Resize)
        m_view->setGeometry(m_parent->window()->rect());
    // The resize is only observed; the window still has to handle it.
    return QObject::eventFilter(watched, event);
}
