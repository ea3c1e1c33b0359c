// Start-up of the terminal on a large menu (20,000 dishes, 500 categories,
// 2,000 tastes and methods): from the delegate's state load until the root
// window has painted its first frame, beside the bare menu build of the same
// documents folder. The two take turns in one loop, each turn's freed memory
// given back before the next, and "vs_bare" is the median of the rounds'
// ratios of the start-up's time over the menu build's.
//
// The documents folder is kept between iterations. Its first start runs
// before any measurement (reported as "cold_ms": it also pays the process's
// one-time costs: fonts, style, the welcome sound's loading, the skin folder's
// seeding), so every measured start finds the same files. The folder is a
// configured terminal (the demo-data marker is present, no server address):
// no alert, no listener, no network.
#include "AlertView.h"
#include "GeneratedMenu.h"
#include "HeapPolicy.h"
#include "NSCaipDBClass.h"
#include "NSServer.h"
#include "OrvexPadForIpadAppDelegate.h"
#include "ScreenSize.h"
#include "SwitchViewController.h"
#include "Turns.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// What a process has before the delegate exists.
void freshProcessState() {
    NSServer::resetState();
    s_width = s_height = 0;
    // The data files are keyed with this identifier; the machine's own
    // hardware address would not open them.
    NSServer::setMacAdr(QStringLiteral("null"));
    // The preset-table step would otherwise probe the network interfaces.
    NSServer::setWifiCheck([] { return false; });
}

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Notices the first paint of any top-level widget. Installed on the
// application before the delegate exists, so a paint delivered inside show()
// is not missed.
class FirstPaint : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!m_painted && e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            m_painted = true;
        return false;
    }

private:
    bool m_painted = false;
};

struct Start {
    double load = 0;  // the delegate's state load, seconds
    double frame = 0; // launching finished until the first frame is on screen
    QString error;
};

// One start as the program makes it, torn down again afterwards (untimed).
Start startOnce(const QString& doc) {
    freshProcessState();
    Start r;
    std::unique_ptr<OrvexPadForIpadAppDelegate> delegate;
    {
        FirstPaint watch;
        const auto t0 = Clock::now();
        delegate = std::make_unique<OrvexPadForIpadAppDelegate>(doc);
        r.load = since(t0);
        const auto t1 = Clock::now();
        delegate->didFinishLaunching();
        // The paint event is delivered inside the window's backing-store
        // sync; the processEvents call that delivers it returns only after
        // the children have painted and the frame has been flushed.
        QElapsedTimer limit;
        limit.start();
        while (!watch.painted() && limit.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        r.frame = since(t1);
        if (!watch.painted()) r.error = QStringLiteral("the root window never painted");
    }
    if (const auto db = NSServer::getCaipDB(); !db || db->m_CaipArray.size() != benchmenu::kDishes)
        r.error = QStringLiteral("the generated menu did not load");
    if (!AlertView::openAlerts().isEmpty()) r.error = QStringLiteral("an alert was raised at start-up");
    delegate.reset();
    settle();
    NSServer::resetState();
    s_width = s_height = 0;
    return r;
}

// The menu build of the start-up alone, on the paths the start-up sets.
double bareLoad(const QString& doc, QString* error) {
    freshProcessState();
    NSServer::loadEnc();
    NSServer::loadPath(doc);
    const auto t0 = Clock::now();
    NSServer::loadCaipXml();
    const double t = since(t0);
    if (const auto db = NSServer::getCaipDB(); !db || db->m_CaipArray.size() != benchmenu::kDishes)
        *error = QStringLiteral("the generated menu did not load");
    NSServer::resetState();
    return t;
}

void fail(benchmark::State& st, const QString& why) { st.SkipWithError(why.toStdString().c_str()); }

struct Folder {
    QTemporaryDir dir;
    QString doc;
    Start cold;
};

Folder& folder() {
    static Folder f = [] {
        Folder f;
        f.doc = f.dir.path() + QStringLiteral("/doc");
        const QString data = f.doc + QStringLiteral("/data");
        if (!QDir().mkpath(data)) std::abort();
        benchmenu::write(data);
        QFile marker(data + QLatin1Char('/') + QLatin1String(SwitchViewController::kDemoMarker));
        if (!marker.open(QIODevice::WriteOnly)) std::abort();
        marker.close();
        f.cold = startOnce(f.doc);
        return f;
    }();
    return f;
}

// What a turn freed goes back to the system before the next turn, merged
// first: neither side's turn allocates among the blocks the other left.
void afterTurn() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The start-up and the bare menu build take turns (bench/Turns.h), the one
// first that went second the round before.
void BM_StartToFirstFrame(benchmark::State& st) {
    const Folder& f = folder();
    if (!f.cold.error.isEmpty()) {
        fail(st, f.cold.error);
        return;
    }
    const int rounds = int(st.range(0));
    double load = 0, frame = 0;
    QString error;
    Turns::Rounds r;
    for (auto _ : st) {
        r = Turns::alternate(
            rounds,
            [&] {
                const Start s = startOnce(f.doc);
                afterTurn();
                if (!s.error.isEmpty()) {
                    error = s.error;
                    return -1.0;
                }
                load += s.load;
                frame += s.frame;
                return s.load + s.frame;
            },
            [&] {
                const double t = bareLoad(f.doc, &error);
                afterTurn();
                return error.isEmpty() ? t : -1.0;
            });
        double total = 0;
        for (size_t i = 0; i < r.subject.size(); ++i) total += r.subject[i] + r.bare[i];
        st.SetIterationTime(total);
    }
    if (!error.isEmpty() || int(r.ratio.size()) < rounds) {
        fail(st, error.isEmpty() ? QStringLiteral("a start failed") : error);
        return;
    }
    const double n = double(r.subject.size());
    Turns::report(st, r);
    st.counters["state_load_ms"] = load * 1e3 / n;
    st.counters["first_frame_ms"] = frame * 1e3 / n;
    st.counters["cold_ms"] = (f.cold.load + f.cold.frame) * 1e3;
}

} // namespace

// Rounds (the argument) of each.
BENCHMARK(BM_StartToFirstFrame)->Arg(9)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    HeapPolicy::apply();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program: the GStreamer media backend aborts when its plugins are missing.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvexpad"));
    QApplication::setOrganizationName(QStringLiteral("orvex"));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
