#pragma once
// A fresh terminal state with a root view standing in landscape or portrait,
// the language words the overlays use, and screenshots into the build folder.

#include "InterfaceOrientation.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "OrientationController.h"
#include "ScreenSize.h"
#include "TestSupport.h"
#include "WidgetTestUtil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

// What a screen beneath an overlay looks like, so screenshots show the
// overlay in place.
class StandInScreen : public QWidget {
public:
    StandInScreen() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xf3, 0xee, 0xe4));
        g.setColorAt(1, QColor(0xe2, 0xd8, 0xc6));
        p.fillRect(rect(), g);
        p.fillRect(QRect(0, 0, width(), 56), QColor(0x7a, 0x2e, 0x1c));
        p.setPen(Qt::white);
        QFont f = font();
        f.setPixelSize(24);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, width(), 56), Qt::AlignCenter, QStringLiteral("点菜"));
        p.setPen(QColor(0x9a, 0x8a, 0x70));
        for (int y = 90; y < height() - 40; y += 120)
            for (int x = 30; x < width() - 150; x += 190) p.drawRoundedRect(QRect(x, y, 160, 96), 8, 8);
    }
};

class ShellTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        s_width = s_height = 0;
        NSServer::setInterfaceType(2);
        // The language file of the resources; stand-ins for words it lacks.
        QJsonObject words = NSServer::getLangueManager()->words();
        const QPair<const char*, const char*> standIns[] = {{"del", "退格"}, {"onok", "确定"}, {"cancel", "取消"}};
        for (const auto& w : standIns)
            if (!words.contains(QLatin1String(w.first)))
                words.insert(QLatin1String(w.first), QString::fromUtf8(w.second));
        NSServer::getLangueManager()->setWords(words);
        root = std::make_unique<StandInScreen>();
        stand(true);
        root->show();
    }
    void TearDown() override {
        root.reset();
        settle();
        s_width = s_height = 0;
        StateTest::TearDown();
    }

    // Sizes the root's window and runs the orientation pass for it.
    void stand(bool landscape) {
        root->resize(landscape ? QSize(1024, 748) : QSize(768, 1004));
        OrientationController(root.get())
            .willAnimateRotationToInterfaceOrientation(
                landscape ? InterfaceOrientation::LandscapeRight : InterfaceOrientation::Portrait, 0);
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static bool waitFor(const std::function<bool()>& cond, int ms = 60000) { return testutil::waitFor(cond, ms); }

    // Saves the root view as it looks now.
    void shot(const QString& name) { testutil::shot(root.get(), QStringLiteral("shell"), name); }
    // The same, once `overlay` is found at `frame` in the root view.
    void shot(const QString& name, const QWidget* overlay, const QRect& frame) {
        testutil::expectPlaced(overlay, root.get(), frame);
        shot(name);
    }
    // Where the overlays centred a little above the middle stand (keypad,
    // selection dialog, busy indicator).
    static QRect aboveMiddle(QSize size) {
        return QRect(QPoint((s_width - size.width()) / 2, (s_height - size.height()) / 2 - 30), size);
    }

    std::unique_ptr<StandInScreen> root;
};
