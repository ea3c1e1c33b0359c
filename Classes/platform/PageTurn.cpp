#include "PageTurn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QtMath>

namespace {

QList<PageTurn*>& turns() {
    static QList<PageTurn*> t;
    return t;
}

// Receiver of queued end callbacks; lives as long as the application.
QObject* relay() {
    static QPointer<QObject> obj;
    if (!obj) obj = new QObject(QCoreApplication::instance());
    return obj;
}

void deliverTurnEnd(Animator::Done done, const QString& name, bool finished, QPointer<QObject> context,
                    bool hasContext) {
    if (!done) return;
    QMetaObject::invokeMethod(
        relay(),
        [done = std::move(done), name, finished, context, hasContext] {
            if (hasContext && !context) return;
            done(name, finished);
        },
        Qt::QueuedConnection);
}

QImage snapshot(QWidget* host) {
    // Pages just shown or filled lay themselves out before the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return host->grab().toImage();
}

} // namespace

PageTurn* PageTurn::run(QWidget* host, Kind kind, const QString& name, const std::function<void()>& change,
                        QObject* context, Animator::Done done) {
    const bool animate = host && host->isVisible() && !Animator::isInstant() && host->width() > 0 &&
                         host->height() > 0;
    if (PageTurn* old = running(host)) old->end(false);
    QImage from;
    if (animate) from = snapshot(host);
    if (change) change();
    QPointer<QWidget> guard(host);
    if (!animate || !guard || !guard->isVisible()) {
        deliverTurnEnd(std::move(done), name, true, context, context != nullptr);
        return nullptr;
    }
    const QImage to = snapshot(host);
    return new PageTurn(host, kind, name, from, to, context, std::move(done));
}

PageTurn* PageTurn::run(QWidget* host, QWidget* oldPage, QWidget* newPage, Kind kind, const QString& name,
                        QObject* context, Animator::Done done) {
    QPointer<QWidget> oldGuard(oldPage), newGuard(newPage);
    return run(
        host, kind, name,
        [oldGuard, newGuard] {
            if (newGuard) {
                newGuard->show();
                newGuard->raise();
            }
            if (oldGuard && oldGuard != newGuard) oldGuard->hide();
        },
        context, std::move(done));
}

PageTurn* PageTurn::running(const QWidget* host) {
    if (!host) return nullptr;
    for (PageTurn* t : turns())
        if (t->parentWidget() == host && !t->m_ended) return t;
    return nullptr;
}

int PageTurn::runningCount() {
    int n = 0;
    for (PageTurn* t : turns())
        if (!t->m_ended) ++n;
    return n;
}

PageTurn::PageTurn(QWidget* host, Kind kind, const QString& name, const QImage& from, const QImage& to,
                   QObject* context, Animator::Done done)
    : QWidget(host), m_kind(kind), m_name(name), m_from(from), m_to(to), m_context(context),
      m_hasContext(context != nullptr), m_done(std::move(done)) {
    setObjectName(QStringLiteral("pageTurn"));
    // The page beneath is already the new one: touches reach it, or not, as
    // the caller decides.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(host->rect());
    host->installEventFilter(this);
    turns().append(this);

    m_anim = new QVariantAnimation(this);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    m_anim->setDuration(kDurationMs);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    connect(m_anim, &QAbstractAnimation::finished, this, [this] { end(true); });
    show();
    raise();
    m_anim->start();
}

PageTurn::~PageTurn() {
    turns().removeAll(this);
    // The host went away (or the turn was deleted) before the end.
    if (!m_ended) {
        m_ended = true;
        deliverTurnEnd(std::move(m_done), m_name, false, m_context, m_hasContext);
    }
}

void PageTurn::pause() {
    if (m_anim) m_anim->pause();
}

void PageTurn::setProgress(qreal progress) {
    m_progress = std::clamp(progress, 0.0, 1.0);
    if (m_anim && m_anim->state() != QAbstractAnimation::Stopped)
        m_anim->setCurrentTime(int(m_progress * kDurationMs));
    update();
}

void PageTurn::finish() { end(true); }

void PageTurn::end(bool finished) {
    if (m_ended) return;
    m_ended = true;
    if (m_anim) m_anim->stop();
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    deliverTurnEnd(std::move(m_done), m_name, finished, m_context, m_hasContext);
    m_done = nullptr;
    hide();
    deleteLater();
}

bool PageTurn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void PageTurn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal t = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(m_progress);
    switch (m_kind) {
    case CurlUp:
        paintCurl(p, m_to, m_from, t);
        break;
    case CurlDown:
        // The same fold run backwards: the new page settles over the old one.
        paintCurl(p, m_from, m_to, 1.0 - t);
        break;
    case FlipFromLeft:
    case FlipFromRight:
        paintFlip(p, t);
        break;
    }
}

// `lifted` is the page that curls away from the bottom right corner towards
// the top left, uncovering `flat`; at t the fold has swept that share of the
// way. The curled part lies folded back over the page, showing its pale back.
void PageTurn::paintCurl(QPainter& p, const QImage& flat, const QImage& lifted, qreal t) {
    const QRectF page(QPointF(0, 0), QSizeF(width(), height()));
    p.drawImage(page, flat);
    if (t >= 1.0) return;

    // The fold runs across the page at right angles to `dir`, which points
    // from the corner inwards, a little steeper than the diagonal.
    const QPointF corner = page.bottomRight();
    QPointF dir(-page.width(), -page.height() * 1.6);
    const qreal len = std::hypot(dir.x(), dir.y());
    dir /= len;
    auto along = [&](const QPointF& q) { return QPointF::dotProduct(q - corner, dir); };
    qreal reach = 0;
    for (const QPointF& q : {page.topLeft(), page.topRight(), page.bottomLeft(), page.bottomRight()})
        reach = std::max(reach, along(q));
    // Half the sweep is spent with the flap still on the page.
    const qreal s = t * reach * 1.02;
    const QPointF normal(-dir.y(), dir.x());
    const QPointF foldPoint = corner + dir * s;
    const qreal big = page.width() + page.height();

    // The part of the page not yet lifted.
    QPainterPath stay;
    stay.moveTo(foldPoint + normal * big);
    stay.lineTo(foldPoint - normal * big);
    stay.lineTo(foldPoint - normal * big + dir * big * 2);
    stay.lineTo(foldPoint + normal * big + dir * big * 2);
    stay.closeSubpath();
    QPainterPath pagePath;
    pagePath.addRect(page);
    const QPainterPath flatPart = pagePath.subtracted(stay);
    const QPainterPath stayPart = pagePath.intersected(stay);

    // A shadow on the uncovered page along the fold.
    {
        p.save();
        p.setClipPath(flatPart);
        QLinearGradient g(foldPoint, foldPoint - dir * 40);
        g.setColorAt(0, QColor(0, 0, 0, 110));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(page, g);
        p.restore();
    }
    p.save();
    p.setClipPath(stayPart);
    p.drawImage(page, lifted);
    p.restore();

    // The flap: the lifted part mirrored over the fold line.
    QTransform mirror;
    {
        const qreal a = qAtan2(normal.y(), normal.x());
        mirror.translate(foldPoint.x(), foldPoint.y());
        mirror.rotateRadians(a);
        mirror.scale(1, -1);
        mirror.rotateRadians(-a);
        mirror.translate(-foldPoint.x(), -foldPoint.y());
    }
    const QPainterPath flap = mirror.map(flatPart).intersected(stayPart.united(flatPart));
    if (flap.isEmpty()) return;
    // Its shadow on the page beneath, then its back.
    p.save();
    p.setClipPath(stayPart);
    p.translate(dir * 6);
    p.fillPath(mirror.map(flatPart), QColor(0, 0, 0, 45));
    p.restore();
    p.save();
    p.setClipPath(flap);
    p.setTransform(mirror, true);
    p.drawImage(page, lifted);
    p.restore();
    QLinearGradient back(foldPoint, foldPoint + dir * std::max<qreal>(s, 1));
    back.setColorAt(0, QColor(200, 200, 205, 235));
    back.setColorAt(0.35, QColor(250, 250, 252, 225));
    back.setColorAt(1, QColor(225, 225, 230, 215));
    p.fillPath(flap, back);
    p.setPen(QPen(QColor(0, 0, 0, 50), 1));
    p.drawPath(flap);
}

// The whole view turns over about its vertical axis: the old picture for the
// first half, the new one for the second, with perspective.
void PageTurn::paintFlip(QPainter& p, qreal t) {
    p.fillRect(rect(), QColor(20, 20, 22));
    const bool secondHalf = t >= 0.5;
    const QImage& img = secondHalf ? m_to : m_from;
    const qreal sign = m_kind == FlipFromRight ? -1.0 : 1.0;
    const qreal angle = secondHalf ? (t - 1.0) * 180.0 : t * 180.0;
    const QPointF c(width() / 2.0, height() / 2.0);
    QTransform tr;
    tr.translate(c.x(), c.y());
    tr.rotate(sign * angle, Qt::YAxis);
    tr.translate(-c.x(), -c.y());
    p.setTransform(tr);
    p.drawImage(QRectF(0, 0, width(), height()), img);
    // Light falls off as the page turns away.
    const int shade = int(std::abs(std::sin(qDegreesToRadians(angle))) * 120);
    p.fillRect(QRectF(0, 0, width(), height()), QColor(0, 0, 0, shade));
}
