/*
 * Keeps a wanted state, g_disabled, and brings the screen saver in line with it through
 * asynchronous D-Bus calls. Inhibit answers with a cookie that UnInhibit must hand back, so a
 * release wanted before the answer arrives is left to the reply handler. The state is plain
 * globals without a lock.
 */
#include "IdleTimer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

bool g_disabled = false;
// Names the inhibition now held; 0 means none.
uint g_cookie = 0;
bool g_inhibitPending = false;

// Messages are built by hand and sent asynchronously: an interface object
// would introspect the peer with a blocking call.
QDBusMessage saverCall(const char* method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QString::fromLatin1(method));
}

bool sessionBusUp() { return QCoreApplication::instance() && QDBusConnection::sessionBus().isConnected(); }

void uninhibit() {
    if (!g_cookie || !sessionBusUp()) return;
    QDBusMessage msg = saverCall("UnInhibit");
    msg << g_cookie;
    QDBusConnection::sessionBus().asyncCall(msg);
    g_cookie = 0;
}

void inhibit() {
    if (!sessionBusUp()) return;
    QDBusMessage msg = saverCall("Inhibit");
    msg << QCoreApplication::applicationName() << QStringLiteral("busy");
    // Set until the answer comes, so that off and on again in the meantime sends no second
    // Inhibit, whose cookie would overwrite the first.
    g_inhibitPending = true;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(msg), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<uint> reply = *w;
        g_inhibitPending = false;
        // An error leaves the cookie at 0; the next request goes out only after the timer is
        // enabled and disabled again.
        if (!reply.isError()) g_cookie = reply.value();
        // Switched back on while the answer was on its way.
        if (!g_disabled) uninhibit();
        w->deleteLater();
    });
}

} // namespace

void IdleTimer::setDisabled(bool disabled) {
    if (disabled == g_disabled) return;
    g_disabled = disabled;
    if (disabled) {
        if (!g_cookie && !g_inhibitPending) inhibit();
    } else {
        // While an Inhibit is pending the cookie is still 0 and this does nothing; the reply
        // handler then releases it.
        uninhibit();
    }
}

bool IdleTimer::isDisabled() { return g_disabled; }
