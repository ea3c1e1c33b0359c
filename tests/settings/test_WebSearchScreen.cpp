// The report queries as a person meets them: query buttons tapped by name,
// inputs typed into, pages read from the web view; against a scripted peer,
// a page server of the test's and the real restaurant server on loopback.

#include "LanguageText.h"
#include "SettingsTest.h"

#include "ImageButton.h"
#include "ImageView.h"
#include "LanguageCheck.h"
#include "Languages.h"
#include "NSCaipDBClass.h"
#include "NSEncDec.h"
#include "NSLangueManager.h"
#include "NSTcpPacket.h"
#include "ResourceImage.h"
#include "ScriptedPeer.h"
#include "SoldOutRefresh.h"
#include "OrderTestData.h"
#include "PlatformFont.h"
#include "ServerProcess.h"
#include "TextField.h"
#include "TextFit.h"
#include "UIWebSearchViewController.h"
#include "ViewProps.h"
#include "WebView.h"
#include "XMLDocument.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <sqlite3.h>

namespace {

using Query = std::shared_ptr<NSWebSearchConditionClass>;

// Builds one entry of the query list. Prompts left out stay empty, which is how a query that needs
// no input, or only one, is written here.
Query query(const QString& title, const QString& url, const QString& p1 = {}, const QString& p2 = {}) {
    auto q = std::make_shared<NSWebSearchConditionClass>();
    q->title = title;
    q->url = url;
    q->p1 = p1;
    q->p2 = p2;
    // The type is worked out from the address and not passed in, so a test picks the kind of query
    // by the url it writes: "sales" makes a report, a PageServer url makes a web page.
    q->wst_type = NSWebSearchConditionClass::TypeForUrl(true, url);
    return q;
}

const QString kFrom = QStringLiteral("开始日期 YYYY-MM-DD");
const QString kTo = QStringLiteral("结束日期 YYYY-MM-DD");

// Answers fixed pages on 127.0.0.1 over HTTP, one connection at a time.
class PageServer {
public:
    PageServer() {
        // Port 0 lets the system pick a free port, so url() has to be asked for the address.
        // EXPECT is used because ASSERT returns from its function with a value, which a
        // constructor cannot do.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        // The server lives in the test's own thread, so it answers only while the test lets events
        // run; a test that blocked without settling or waiting would never get its page.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the loop empties the queue.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                // The socket is also the context object, so the lambda is disconnected when the
                // socket is destroyed.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
                // The socket is still emitting its signal here, so it is deleted later from the
                // event loop and not on the spot.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    void page(const QString& path, const QString& html) { m_pages[path] = html.toUtf8(); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    void answer(QTcpSocket* s) {
        // A request may arrive in pieces, so the bytes are gathered per socket. The reference
        // points into the hash and is dead once the entry is removed, which is why the path is
        // copied out first.
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        // A blank line ends the request headers; until it is there the method returns and waits
        // for the next readyRead.
        if (!buf.contains("\r\n\r\n")) return;
        // "GET /menu HTTP/1.1" split at the spaces gives "/menu" as part 1. A malformed line
        // without that part gives an empty path, which falls through to the default page.
        const QString path = QString::fromLatin1(buf.split(' ').value(1));
        m_buffers.remove(s);
        // A path that was never set still gets status 200 with a placeholder page, not a 404.
        const QByteArray body = m_pages.value(path, "<p>none</p>");
        // The length counts UTF-8 bytes, not characters: the five characters of 清蒸石斑鱼 take 15. A
        // character count would make the browser cut the page short.
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the answer is not cut off.
        s->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QString, QByteArray> m_pages;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// A report reply carrying `html` as the restaurant server seals it.
QByteArray reportReply(const QString& html) {
    // The page is sealed under the page key and the result is put into the XML as it is, without
    // escaping, so it must hold no markup characters.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin><data><encrypt>" +
           NSEncDec::protect(html.toUtf8(), QString::fromLatin1(NSEncDec::kPageKey)) +
           "</encrypt></data></quorvin>\n";
}

// Red squares counted on a sample grid of the view.
int redPixels(QWidget* view) {
    // Grabs the view as painted, children included, and tests every fourth pixel both ways for
    // pure red. A 1024 by 1024 red picture shown whole would give about 256 by 256 hits, so zero
    // means that it was not drawn.
    const QImage shown = view->grab().toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); y += 4)
        for (int x = 0; x < shown.width(); x += 4) red += shown.pixel(x, y) == qRgb(255, 0, 0);
    return red;
}

} // namespace

// Fixture that opens the report screen with a ToastRecorder standing in as the server's root
// controller, so that short messages can be read back. The helpers work through clicks and keys,
// and those that act let the events settle before returning.
class WebSearchTest : public AppTest {
protected:
    void TearDown() override {
        // NSServer holds a plain pointer to the recorder, which dies with the fixture. The real
        // root is put back before the base class tears down, so nothing reaches a destroyed
        // recorder.
        if (m_recorder && NSServer::getRootController() == m_recorder.get()) NSServer::setRootController(root());
        AppTest::TearDown();
    }

    // The root in its window, standing as asked, the screen open over the
    // queries given (or those of the menu list when none are given).
    UIWebSearchViewController* open(const QList<Query>* queries = nullptr, bool landscape = true) {
        // Skipped when the test has already loaded, so a server address it set after its own
        // load() is kept.
        if (!delegate) load();
        // Has to come before showWebSearch(), since the screen's buttons are made from this list.
        // With no list given, the one already in the database object stays, such as a synced one.
        if (queries) NSServer::getCaipDB()->m_webSearchConditions = *queries;
        if (!root()) launch();
        // The start may raise the demo data offer; it is answered so that it does not lie over the
        // screen or get picked up by a later alert().
        if (AlertView* offer = alert(AlertTag::kDemoData)) offer->pressButton(0);
        stand(landscape);
        // Wraps the root and takes its place from here on, so toasts shown earlier during the
        // launch are not in the record.
        m_recorder = std::make_unique<ToastRecorder>(root());
        NSServer::setRootController(m_recorder.get());
        root()->showWebSearch();
        settle();
        // May be null when the screen did not open, so callers assert it before use.
        return root()->webSearchViewController();
    }
    static AlertView* alert(int tag = -1) {
        // A negative tag matches whichever alert comes first in the open list; otherwise only the
        // given tag counts. Null means that no such alert is open.
        for (AlertView* a : AlertView::openAlerts())
            if (tag < 0 || a->tag() == tag) return a;
        return nullptr;
    }
    UIWebSearchViewController* screen() const { return root()->webSearchViewController(); }
    QStringList toasts() const { return m_recorder ? m_recorder->toasts : QStringList(); }

    ImageButton* queryButton(const QString& title) const {
        // The first button with the title wins, so titles in a list should differ. A miss is
        // recorded as a failure and gives null, which tap() then refuses.
        for (const auto& b : screen()->bt_searchs())
            if (b && b->text() == title) return b;
        ADD_FAILURE() << "no query button " << title.toStdString();
        return nullptr;
    }
    static void tap(QAbstractButton* b) {
        // ASSERT returns from this helper only: the failure is recorded, but the calling test goes
        // on to its next line.
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
        settle();
    }
    void choose(const QString& title) { tap(queryButton(title)); }
    // Taps the search button and waits for the page.
    void search() {
        tap(screen()->bt_search());
        settle();
    }
    static void type(TextField* field, const QString& text) {
        ASSERT_TRUE(field);
        // Emptied first because a field keeps its text when another query is chosen; the keys
        // would otherwise be added to the old date.
        field->clear();
        QTest::keyClicks(field, text);
    }
    QString page() const { return screen()->wv_bbiao()->toPlainText(); }
    bool waitForPage(const QString& text) {
        // Needed for web pages, which arrive over the loopback connection as events run. A report
        // is read straight after search() without it.
        return waitFor([&] { return screen()->wv_bbiao()->toPlainText().contains(text); }, 60000);
    }
    void screenshot(const QString& name) { testutil::shot(root(), QStringLiteral("reports"), name); }

    std::unique_ptr<ToastRecorder> m_recorder;
};

// ---- buttons, inputs and layout, without a server ----

TEST_F(WebSearchTest, OneButtonPerQueryInOneRowAndNothingChosenAtFirst) {
    struct Case {
        const char* name;
        int queries;
    };
    // None shows that the screen opens with an empty list, nine that the row simply runs on past
    // the edge.
    for (const Case& c : {Case{"none", 0}, Case{"four", 4}, Case{"nine", 9}}) {
        SCOPED_TRACE(c.name);
        QList<Query> list;
        for (int i = 0; i < c.queries; ++i)
            list << query(QStringLiteral("报表%1").arg(i + 1), QStringLiteral("q%1").arg(i), kFrom, kTo);
        UIWebSearchViewController* s = open(&list);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->bt_searchs().size(), c.queries);
        for (int i = 0; i < c.queries; ++i) {
            ImageButton* b = s->bt_searchs()[i];
            EXPECT_EQ(b->text(), list[i]->title);
            // The tag is the query's index in the list. The search button takes over the tag of
            // the chosen query, as a later test checks.
            EXPECT_EQ(ViewProps::tag(b), i);
            // Each button is 110 wide with a gap of 13, hence the step of 123: the first starts at
            // 25, the second at 148, the ninth at 1009.
            testutil::expectPlaced(b, root(), QRect(25 + 123 * i, 9, 110, 28));
            EXPECT_EQ(b->font(), PlatformFont::system(16));
        }
        if (c.queries == 9) {
            // The ninth button spans 1009 to 1118, so it starts inside a 1024 wide screen and ends
            // outside it. The row neither wraps nor shrinks.
            EXPECT_GT(s->bt_searchs()[8]->geometry().right(), 1023) << "beyond the right edge";
        }
        // The button is made invisible by its alpha and not hidden, so it could still take a tap;
        // that is why its touches are checked separately.
        EXPECT_EQ(ViewProps::alpha(s->bt_search()), 0.0);
        EXPECT_FALSE(ViewProps::takesTouches(s->bt_search()));
        EXPECT_FALSE(s->tf_title1()->touchesEnabled());
        EXPECT_FALSE(s->tf_title2()->touchesEnabled());
        // The close button asks the root to take the screen away.
        tap(s->bt_back());
        EXPECT_FALSE(root()->webSearchViewController());
        // Takes the whole application down so that the next case's open() loads afresh. Events
        // settle before the server state is reset, so that deferred deletions run first.
        delegate.reset();
        settle();
        NSServer::resetState();
    }
}

TEST_F(WebSearchTest, TurningMovesInputsAndToolsButNotTheQueryButtons) {
    struct Case {
        bool landscape;
        QRect goback, goforward, input1, input2, search;
        const char* background;
    };
    // Portrait narrows the inputs from 300 to 200 and closes up the row, so that the last tool
    // ends at 752 where in landscape it ends at 980.
    const Case cases[] = {
        {true, {770, 84, 100, 30}, {880, 84, 100, 30}, {53, 84, 300, 31}, {360, 84, 300, 31}, {670, 84, 80, 31}, "2-53.png"},
        {false, {552, 80, 96, 30}, {656, 80, 96, 30}, {41, 80, 200, 31}, {250, 80, 200, 31}, {460, 80, 80, 31}, "2-4.png"},
    };
    const QList<Query> list{query(QStringLiteral("营业汇总"), QStringLiteral("sales"), kFrom, kTo),
                            query(QStringLiteral("菜品销量"), QStringLiteral("dishes"), kFrom, kTo)};
    UIWebSearchViewController* s = open(&list);
    ASSERT_TRUE(s);
    // Both ways round, starting from each.
    for (const Case& c : {cases[1], cases[0], cases[1]}) {
        SCOPED_TRACE(c.landscape ? "landscape" : "portrait");
        stand(c.landscape);
        testutil::expectPlaced(s->bt_goback(), root(), c.goback);
        testutil::expectPlaced(s->bt_goforward(), root(), c.goforward);
        testutil::expectPlaced(s->tf_title1(), root(), c.input1);
        testutil::expectPlaced(s->tf_title2(), root(), c.input2);
        testutil::expectPlaced(s->bt_search(), root(), c.search);
        testutil::expectPlaced(s, root(), fullArea());
        EXPECT_EQ(s->iv_back()->image().toImage(), ResourceImage::load(QString::fromLatin1(c.background)).toImage());
        // Still at 25 + 123 with the same top in both orientations.
        testutil::expectPlaced(s->bt_searchs()[1], root(), QRect(148, 9, 110, 28));
        // The page lies below the inputs and inside the screen.
        const QRect pageFrame = testutil::frameIn(s->wv_bbiao(), root());
        EXPECT_GT(pageFrame.top(), c.input1.bottom());
        EXPECT_TRUE(fullArea().contains(pageFrame));
        EXPECT_GT(pageFrame.height(), fullArea().height() * 3 / 4);
    }
    EXPECT_EQ(s->bt_goback()->backgroundImage().toImage(), ResourceImage::load(QStringLiteral("2-29.png")).toImage());
    EXPECT_EQ(s->bt_back()->backgroundImage().toImage(), ResourceImage::load(QStringLiteral("2-17.png")).toImage());
    EXPECT_EQ(s->bt_searchs()[0]->backgroundImage().toImage(), ResourceImage::load(QStringLiteral("2-37.png")).toImage());
}

TEST_F(WebSearchTest, ChoosingAQueryReadiesTheInputsOrOpensItsAddress) {
    PageServer web;
    web.page(QStringLiteral("/menu"), QStringLiteral("<html><head><title>今日推荐</title></head><body>"
                                                     "<h2>今日推荐</h2><p>清蒸石斑鱼</p></body></html>"));
    const QList<Query> list{query(QStringLiteral("营业汇总"), QStringLiteral("sales"), kFrom, kTo),
                            query(QStringLiteral("今日推荐"), web.url(QStringLiteral("/menu"))),
                            query(QStringLiteral("服务记录"), QStringLiteral("service"), QStringLiteral("日期 YYYY-MM-DD"))};
    UIWebSearchViewController* s = open(&list);
    ASSERT_TRUE(s);

    choose(QStringLiteral("营业汇总"));
    EXPECT_EQ(ViewProps::alpha(s->bt_search()), 1.0);
    EXPECT_EQ(ViewProps::tag(s->bt_search()), 0);
    EXPECT_EQ(s->tf_title1()->placeholderText(), kFrom);
    EXPECT_EQ(s->tf_title2()->placeholderText(), kTo);
    // The inputs and the search button become usable together, since a report is sent only by the
    // search button.
    EXPECT_TRUE(s->tf_title1()->touchesEnabled() && s->tf_title2()->touchesEnabled());
    EXPECT_TRUE(s->tf_title1()->isEditing()) << "the first input takes the keyboard";
    QTest::keyClicks(s->tf_title1(), QStringLiteral("2026-01-01"));
    type(s->tf_title2(), QStringLiteral("2026-01-31"));

    choose(QStringLiteral("今日推荐"));
    // Waits for a text that only the page body holds; the title is also on the query button and
    // would prove less.
    ASSERT_TRUE(waitForPage(QStringLiteral("清蒸石斑鱼")));
    EXPECT_EQ(s->wv_bbiao()->url(), QUrl(web.url(QStringLiteral("/menu"))));
    // A web query opens as soon as it is chosen, so there is nothing to search for. The button and
    // both inputs that the report query had enabled must be shut off again.
    EXPECT_EQ(ViewProps::alpha(s->bt_search()), 0.0);
    for (TextField* f : {s->tf_title1(), s->tf_title2()}) {
        EXPECT_EQ(f->placeholderText(), QString::fromUtf8(UIWebSearchViewController::kNoInput));
        EXPECT_FALSE(f->touchesEnabled());
        EXPECT_FALSE(f->isEditing());
    }

    choose(QStringLiteral("服务记录"));
    // This is the third query, index 2. A tag left over from the first choice would make the
    // search button run the wrong report.
    EXPECT_EQ(ViewProps::tag(s->bt_search()), 2);
    // Both inputs open for a report even when it has only one prompt; the second then shows an
    // empty placeholder.
    EXPECT_TRUE(s->tf_title1()->touchesEnabled() && s->tf_title2()->touchesEnabled());
    EXPECT_EQ(s->tf_title1()->placeholderText(), QStringLiteral("日期 YYYY-MM-DD"));
    EXPECT_EQ(s->tf_title2()->placeholderText(), QString());
    EXPECT_EQ(s->tf_title1()->text(), QStringLiteral("2026-01-01")) << "typed texts stay";
    EXPECT_EQ(s->tf_title2()->text(), QStringLiteral("2026-01-31"));
}

// Each input says above it what it asks for, and keeps saying it once a
// date is typed over its placeholder; a web page's inputs say nothing. The
// tools and captions are whole in both languages and orientations.
TEST_F(WebSearchTest, EachInputHasItsCaptionAboveIt) {
    // No page is set, so the web query loads the default answer. Only the captions matter here.
    PageServer web;
    const QList<Query> list{query(QStringLiteral("服务记录"), QStringLiteral("service"), kFrom, kTo),
                            query(QStringLiteral("今日推荐"), web.url(QStringLiteral("/menu")))};
    UIWebSearchViewController* s = open(&list);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->lb_title1()->text().isEmpty() && s->lb_title2()->text().isEmpty()) << "nothing chosen yet";
    choose(QStringLiteral("服务记录"));
    type(s->tf_title1(), QStringLiteral("2026-03-01"));
    type(s->tf_title2(), QStringLiteral("2026-03-03"));
    EXPECT_EQ(s->lb_title1()->text(), kFrom);
    EXPECT_EQ(s->lb_title2()->text(), kTo);
    for (const QString& language : testlang::all()) {
        SCOPED_TRACE(qPrintable(language));
        testlang::use(language);
        // The screen takes the language's words when it opens.
        tap(s->bt_back());
        root()->showWebSearch();
        settle();
        // The earlier pointer belonged to the screen just closed, so it is fetched again before
        // use.
        s = screen();
        ASSERT_TRUE(s);
        choose(QStringLiteral("服务记录"));
        type(s->tf_title1(), QStringLiteral("2026-03-01"));
        for (bool landscape : {true, false}) {
            stand(landscape);
            for (FitLabel* caption : {s->lb_title1(), s->lb_title2()}) {
                const QRect input = testutil::frameIn(caption == s->lb_title1() ? s->tf_title1() : s->tf_title2(), root());
                const QRect at = testutil::frameIn(caption, root());
                EXPECT_EQ(at.left(), input.left());
                // The caption has to fit between the query buttons, which end at row 36, and the
                // inputs, which start at 84 in landscape and 80 in portrait.
                EXPECT_LE(at.bottom(), input.top()) << "above its input";
                EXPECT_GE(at.top(), testutil::frameIn(s->bt_searchs()[0], root()).bottom()) << "below the queries";
            }
            // The tools' titles at their own size ("Forward"), none cut.
            for (ImageButton* b : {s->bt_search(), s->bt_goback(), s->bt_goforward()}) {
                // A fitted text carries the font it was really drawn with. A pixel size different
                // from the button's own means that the title was shrunk to fit.
                const TextFit::Fitted f = b->shownTexts().constFirst();
                EXPECT_FALSE(f.cut) << qPrintable(b->text());
                EXPECT_EQ(f.font.pixelSize(), b->font().pixelSize()) << qPrintable(b->text()) << " is squeezed";
            }
            langcheck::expectTidy(s, QStringLiteral("the report queries"));
            screenshot(QStringLiteral("captions-") + testlang::name(language));
        }
        // The inner loop ends in portrait; the next language starts from landscape again.
        stand(true);
    }
    // Changed with the screen still open, so s stays valid for the last choice.
    testlang::use(QStringLiteral("CHINESE.TXT"));
    choose(QStringLiteral("今日推荐"));
    EXPECT_TRUE(s->lb_title1()->text().isEmpty() && s->lb_title2()->text().isEmpty()) << "a web page needs no input";
}

// ---- the safe form: only web pages, and nothing local inside them ----

TEST_F(WebSearchTest, AddressesThatAreNoWebPagesShowOnlyTheRefusal) {
    QFile hostFile(QStringLiteral("/etc/hostname"));
    // Trimmed because the line end in the file need not survive in the page text, and the search
    // for the name would then miss it.
    const QString hostname = hostFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(hostFile.readAll()).trimmed() : QString();
    const QString languageText = langText("allji"); // a text of the program's own language file
    // Each address has another scheme but carries "http" somewhere, which is enough to be typed as
    // a web page. The refusal therefore has to come when the address is opened, not from the type;
    // the assertion below makes sure that the test really takes that path.
    const QList<Query> list{query(QStringLiteral("主机"), QStringLiteral("file:///etc/hostname#http")),
                            query(QStringLiteral("脚本"), QStringLiteral("javascript:alert('http')")),
                            query(QStringLiteral("资源"), QStringLiteral("qrc:/CHINESE.TXT#http")),
                            query(QStringLiteral("营业汇总"), QStringLiteral("sales"), kFrom, kTo)};
    for (const Query& q : list.mid(0, 3)) ASSERT_EQ(q->wst_type, NSWebSearchConditionClass::kWebPage);
    UIWebSearchViewController* s = open(&list);
    ASSERT_TRUE(s);
    for (const char* title : {"主机", "脚本", "资源"}) {
        SCOPED_TRACE(title);
        choose(QString::fromUtf8(title));
        EXPECT_TRUE(page().contains(QStringLiteral("cannot be opened"))) << page().toStdString();
        // Every string contains the empty one, so without a readable host name the check would
        // always fail.
        if (!hostname.isEmpty()) {
            EXPECT_FALSE(page().contains(hostname));
        }
        EXPECT_FALSE(page().contains(languageText));
        // The refusal is there at once, with no load left running that could replace it later.
        EXPECT_FALSE(s->wv_bbiao()->isLoading());
        EXPECT_FALSE(s->tf_title1()->touchesEnabled());
    }
    // Still usable.
    choose(QStringLiteral("营业汇总"));
    EXPECT_TRUE(s->tf_title1()->touchesEnabled());
    EXPECT_EQ(ViewProps::alpha(s->bt_search()), 1.0);
}

TEST_F(WebSearchTest, AReportPageRunsNoScriptAndShowsNoLocalFileAndSendsTheInputsAsTyped) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Large and of one colour, so that even a scaled-down picture would cover many points of the
    // sampling grid.
    QImage red(1024, 1024, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(picture));
    PageServer web;
    web.page(QStringLiteral("/more"), QStringLiteral("<html><body><h2>本月活动</h2></body></html>"));
    // The script would change both title and text if it ran. The pictures name a local file as a
    // URL and as a bare path, and a file that is no picture. All three arguments go in by one
    // call, so a percent sign in a path is not taken for a marker.
    const QString report =
        QStringLiteral("<html><head><title>营业汇总</title></head><body><h2>营业汇总</h2>"
                       "<script>document.title = 'ran'; document.write('脚本运行了');</script>"
                       "<img src=\"%1\"><img src=\"%2\"><img src=\"file:///etc/hostname\">"
                       "<p><a href=\"%3\">本月活动</a></p></body></html>")
            .arg(QUrl::fromLocalFile(picture).toString(), picture, web.url(QStringLiteral("/more")));
    // Gives the same report to every request, the sold-out one included. The lambda holds the
    // report by reference, so the report must be declared before the peer and outlive it.
    ScriptedPeer peer([&](PeerConnection& c) {
        for (QByteArray r = c.readRequest(); !r.isEmpty(); r = c.readRequest()) c.send(reportReply(report));
    });
    // Loaded by hand so that the peer's address is set before open() launches the application;
    // open() then skips its own load.
    load();
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setPort(peer.port());
    const QList<Query> list{query(QStringLiteral("营业汇总"), QStringLiteral("sales"), kFrom, kTo)};
    UIWebSearchViewController* s = open(&list);
    ASSERT_TRUE(s);
    // The sold-out list the start asked for is the peer's first request.
    ASSERT_TRUE(waitFor([] { return !SoldOutRefresh::isRunning(); }));
    // Counted only after the sold-out request is over. If that one came in later, the search would
    // seem to have sent two.
    const qsizetype before = peer.requests().size();
    choose(QStringLiteral("营业汇总"));
    type(s->tf_title1(), QStringLiteral("2026-01-01"));
    s->tf_title2()->clear();
    search();

    ASSERT_EQ(peer.requests().size(), before + 1);
    // The document owns the tree, so the node pointers below are good only while it lives.
    const Xml::Doc request = XMLDocument(peer.requests().last());
    xmlNode* data = Xml::child(xmlDocGetRootElement(request.get()), "data");
    ASSERT_TRUE(data);
    EXPECT_EQ(Xml::childText(data, "file"), QStringLiteral("sales"));
    EXPECT_EQ(Xml::childText(data, "param1"), QStringLiteral("2026-01-01"));
    EXPECT_EQ(Xml::childText(data, "param2"), QString()) << "an empty input goes out empty";

    EXPECT_EQ(s->wv_bbiao()->title(), QStringLiteral("营业汇总"));
    EXPECT_FALSE(page().contains(QStringLiteral("脚本运行了")));
    // The script's source must not turn up as plain text either.
    EXPECT_FALSE(page().contains(QStringLiteral("document")));
    EXPECT_EQ(redPixels(s->wv_bbiao()), 0);

    // A web page linked from the report opens; back and forward move between them.
    QTextBrowser* browser = s->wv_bbiao()->browser();
    // The link is found by its text and clicked through the viewport, whose coordinates
    // cursorRect() uses. One position past the start puts the click inside the link and not on its
    // edge.
    QTextCursor link = browser->document()->find(QStringLiteral("本月活动"));
    ASSERT_FALSE(link.isNull());
    QTextCursor at(browser->document());
    at.setPosition(link.selectionStart() + 1);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(at).center());
    // The report itself already holds this text as the link, so the first wait can pass at once.
    // The address is what shows that the linked page has opened.
    ASSERT_TRUE(waitForPage(QStringLiteral("本月活动")) &&
                waitFor([&] { return s->wv_bbiao()->url() == QUrl(web.url(QStringLiteral("/more"))); }));
    tap(s->bt_goback());
    EXPECT_EQ(s->wv_bbiao()->title(), QStringLiteral("营业汇总"));
    // A report is set from text and has no address, so going back to it leaves the url empty.
    EXPECT_TRUE(s->wv_bbiao()->url().isEmpty());
    tap(s->bt_goforward());
    EXPECT_EQ(s->wv_bbiao()->url(), QUrl(web.url(QStringLiteral("/more"))));
}

// ---- end to end against the restaurant server ----

TEST_F(WebSearchTest, ReportsAndAWebQueryFromTheRestaurantServer) {
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    PageServer web;
    web.page(QStringLiteral("/news"), QStringLiteral("<html><head><title>餐厅新闻</title></head><body>"
                                                     "<h2>餐厅新闻</h2><p>新春套餐上市</p></body></html>"));
    {
        // The restaurant adds a web-address query to its reports.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(server.dbPath().toUtf8().constData(), &db), SQLITE_OK);
        // The running server uses the same database file; a lock it holds is waited out for up to
        // five seconds instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        // The address goes in as the report's id, which the client then gets as the query's url.
        // Sort 9 places it after the server's own four.
        const QByteArray sql = QStringLiteral("INSERT INTO report (id, title, sort) VALUES ('%1', '餐厅新闻', 9)")
                                   .arg(web.url(QStringLiteral("/news")))
                                   .toUtf8();
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Synced after the insert, so the downloaded query list includes the new entry.
    ASSERT_TRUE(loadSyncedFrom(server.port()));

    // A table opened and an order sent, as a waiter would.
    auto user = std::make_shared<NSUserClass>();
    user->m_strUserID = QStringLiteral("1001");
    user->m_strPassword = QStringLiteral("1234");
    ASSERT_EQ(NSServer().login(*user), 0);
    NSServer::setNowUser(user);
    // This is the one table opened, and the report of open tables is later expected to count
    // exactly one and to name A03.
    DeskPtr desk = testdata::table("A03");
    ASSERT_TRUE(NSServer().XDeskDetail(*desk));
    NSServer::setNowDesk(desk);
    desk->m_iClientNum = 3;
    ASSERT_TRUE(NSServer().OpenDesk(*desk));
    DishPtr dish = testdata::line("101", 2);
    dish->m_iState = NSDishClass::kStateSending;
    dish->m_struid = QStringLiteral("1");
    desk->m_DishList = {dish};
    ASSERT_TRUE(NSServer().addDish(*desk));

    // No list is passed, so the buttons come from the synced data.
    UIWebSearchViewController* s = open();
    ASSERT_TRUE(s);
    QStringList titles;
    for (const auto& b : s->bt_searchs()) titles << b->text();
    EXPECT_EQ(titles, (QStringList{"营业汇总", "菜品销量", "在台账单", "服务记录", "餐厅新闻"}));
    screenshot(QStringLiteral("opened"));
    stand(false);
    screenshot(QStringLiteral("opened"));
    stand(true);

    choose(QStringLiteral("营业汇总"));
    type(s->tf_title1(), QStringLiteral("2026-01-01"));
    type(s->tf_title2(), QStringLiteral("2026-01-31"));
    search();
    EXPECT_EQ(s->wv_bbiao()->title(), QStringLiteral("营业汇总"));
    EXPECT_TRUE(page().contains(QStringLiteral("2026-01-01 至 2026-01-31"))) << page().toStdString();

    choose(QStringLiteral("在台账单"));
    // Typed texts stay when the query changes, so the January dates would otherwise be sent with
    // this report.
    s->tf_title1()->clear();
    s->tf_title2()->clear();
    search();
    EXPECT_EQ(s->wv_bbiao()->title(), QStringLiteral("在台账单"));
    EXPECT_TRUE(page().contains(QStringLiteral("A03"))) << page().toStdString();
    EXPECT_TRUE(page().contains(QStringLiteral("在台 1 桌"))) << page().toStdString();
    screenshot(QStringLiteral("report"));
    stand(false);
    screenshot(QStringLiteral("report"));
    stand(true);

    // A bad date: the server's word in an alert, an empty page, a screen that still works.
    choose(QStringLiteral("营业汇总"));
    type(s->tf_title1(), QStringLiteral("2026/01/01"));
    search();
    AlertView* refusal = alert();
    ASSERT_TRUE(refusal);
    // Title and message are joined, so the server's text may stand in either.
    EXPECT_TRUE((refusal->title() + refusal->message()).contains(QStringLiteral("日期格式应为 YYYY-MM-DD：2026/01/01")))
        << refusal->title().toStdString() << " / " << refusal->message().toStdString();
    // The report shown before must be gone, so that old figures are not read as the answer to the
    // refused dates.
    EXPECT_TRUE(page().trimmed().isEmpty()) << page().toStdString();
    refusal->pressButton(0);
    settle();
    type(s->tf_title1(), QStringLiteral("2026-01-01"));
    search();
    EXPECT_EQ(s->wv_bbiao()->title(), QStringLiteral("营业汇总"));

    // The web-address query opens the test's page.
    choose(QStringLiteral("餐厅新闻"));
    ASSERT_TRUE(waitForPage(QStringLiteral("新春套餐上市")));
    screenshot(QStringLiteral("web"));
    stand(false);
    screenshot(QStringLiteral("web"));
    stand(true);

    // With the server gone: the transport's failure and an empty page.
    ASSERT_EQ(server.stop(), 0);
    choose(QStringLiteral("在台账单"));
    // Only toasts after this count are looked at, so an earlier one cannot satisfy the check: with
    // two already recorded, mid(2) starts at the third.
    const int before = int(toasts().size());
    search();
    EXPECT_TRUE(toasts().mid(before).contains(QString::fromUtf8(NSTcpPacket::kNetworkFailed)))
        << toasts().join(u'|').toStdString();
    EXPECT_TRUE(page().trimmed().isEmpty()) << page().toStdString();
    // A lost connection is told by a toast alone, unlike the server's refusal above, which comes
    // as an alert.
    EXPECT_FALSE(alert());
}
