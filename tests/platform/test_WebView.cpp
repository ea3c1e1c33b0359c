/*
 * Tests the web view against a small HTTP server that lives in the same thread, covering loading,
 * history, refused addresses, redirects and error pages. The server can answer only while events
 * are processed, so a page load is followed by a wait on a condition and not by an immediate
 * check. Refused addresses, pages given as HTML and steps through the history need no network and
 * are checked at once. WebFixture counts finished loads to know when a fetch is over, and the
 * server's request list shows what was really fetched.
 */
#include "TestOutput.h"
#include "WebView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Answers fixed pages by path on 127.0.0.1 and counts the requests.
class PageServer {
public:
    PageServer() {
        // Port 0 lets the system pick a free port; url() asks the server which one it got.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                // The socket is also the context object, so this connection ends when the socket
                // is deleted.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    void page(const QString& path, const QByteArray& body, const QByteArray& type = "text/html; charset=utf-8",
              const QByteArray& status = "200 OK", const QByteArray& extra = {}) {
        // extra goes into the header block as it is, so it must consist of whole header lines,
        // each ending in CR LF. A second call for the same path replaces the first.
        m_pages[path] = {status, type, body, extra};
    }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    // Paths in order of arrival, including those that are answered with 404.
    QStringList requests;

private:
    struct Reply {
        QByteArray status, type, body, extra;
    };
    void answer(QTcpSocket* s) {
        // A request may arrive in pieces, so the bytes are gathered per socket until the blank
        // line that ends the headers.
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n")) return;
        // "GET /one HTTP/1.1" split at spaces gives "/one" as the second part.
        const QString path = QString::fromLatin1(buf.split(' ').value(1));
        requests << path;
        // buf refers into this hash and is invalid from here on, so the path has to be taken out
        // before.
        m_buffers.remove(s);
        const Reply r = m_pages.value(path, {"404 Not Found", "text/html", "<p>none</p>", {}});
        s->write("HTTP/1.1 " + r.status + "\r\nContent-Type: " + r.type + "\r\nContent-Length: " +
                 QByteArray::number(r.body.size()) + "\r\n" + r.extra + "Connection: close\r\n\r\n" + r.body);
        // Closes after the pending bytes are written, in keeping with the Connection: close
        // header; each connection serves one reply.
        s->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QString, Reply> m_pages;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

struct WebFixture {
    QWidget window;
    WebView* view;
    int finished = 0;
    WebFixture() {
        window.resize(1024, 748);
        view = new WebView(&window);
        view->setGeometry(0, 100, 1024, 648);
        QObject::connect(view, &WebView::loadFinished, [this] { ++finished; });
        window.show();
    }
    bool loadAndWait(const QUrl& url) {
        // Read before load(), so that a load finishing inside that call is counted as well.
        const int before = finished;
        // False means either that the view refused the address at once or, below, that nothing
        // finished within 60000 ms. An error page for a failed fetch still counts as finished.
        if (!view->load(url)) return false;
        return QTest::qWaitFor([&] { return finished > before; }, 60000);
    }
};

// Clicks the first link whose text is `text`, as a person would.
void clickLink(QTextBrowser* browser, const QString& text) {
    QTextCursor c = browser->document()->find(text);
    // ASSERT leaves just this helper; the calling test goes on after the failure.
    ASSERT_FALSE(c.isNull()) << text.toStdString();
    QTextCursor at(browser->document());
    // One character into the match, so that the point lies inside the link and not on its edge.
    at.setPosition(c.selectionStart() + 1);
    const QPoint p = browser->cursorRect(at).center();
    // cursorRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the browser.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, p);
}

} // namespace

TEST(WebView, FetchesPagesFollowsLinksAndGoesBackAndForward) {
    PageServer server;
    server.page(QStringLiteral("/one"), "<html><head><title>One</title></head><body><h1>第一页</h1>"
                                       "<p><a href=\"/two\">second</a> <a href=\"file:///etc/hostname\">local</a></p>"
                                       "</body></html>");
    // The link "three" is relative and must resolve against /two to give /three.
    server.page(QStringLiteral("/two"), "<html><body><h1>Page two</h1><a href=\"three\">third</a></body></html>");
    server.page(QStringLiteral("/three"), "<p>Page three</p>", "text/plain");
    WebFixture f;
    ASSERT_TRUE(f.loadAndWait(server.url(QStringLiteral("/one"))));
    EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("第一页")));
    EXPECT_EQ(f.view->title(), QStringLiteral("One"));
    EXPECT_EQ(f.view->url(), server.url(QStringLiteral("/one")));
    EXPECT_FALSE(f.view->canGoBack());

    clickLink(f.view->browser(), QStringLiteral("second"));
    // A click does not go through loadAndWait(), so the test waits for the content itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->toPlainText().contains(QStringLiteral("Page two")); }, 60000));
    clickLink(f.view->browser(), QStringLiteral("third"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->url() == server.url(QStringLiteral("/three")); }, 60000));
    EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("<p>Page three</p>"))) << "plain text stays text";
    EXPECT_EQ(server.requests, (QStringList{"/one", "/two", "/three"}));

    f.view->goBack();
    f.view->goBack();
    // Checked without waiting: both steps back must take effect at once from the pages kept.
    EXPECT_EQ(f.view->url(), server.url(QStringLiteral("/one")));
    EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("第一页")));
    EXPECT_FALSE(f.view->canGoBack());
    f.view->goForward();
    EXPECT_EQ(f.view->url(), server.url(QStringLiteral("/two")));
    EXPECT_TRUE(f.view->canGoForward());
    EXPECT_EQ(server.requests.size(), 3) << "back and forward show the pages kept";

    // A new page drops the pages ahead.
    f.view->loadHtml("<p>from the program</p>");
    // The history was one, two, three with the view at two. The new page takes the place of three,
    // so one step back leads to two again.
    EXPECT_FALSE(f.view->canGoForward());
    EXPECT_TRUE(f.view->url().isEmpty());
    f.view->goBack();
    EXPECT_EQ(f.view->url(), server.url(QStringLiteral("/two")));

    // The local file link on page one is refused: an error page, nothing read.
    f.view->goBack();
    clickLink(f.view->browser(), QStringLiteral("local"));
    EXPECT_EQ(f.view->url(), QUrl(QStringLiteral("file:///etc/hostname")));
    EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("cannot be opened")));
    // The refused address has an entry of its own in the history, so going back from it returns to
    // page one.
    f.view->goBack();
    EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("第一页")));
}

TEST(WebView, RefusesOtherSchemesAndRunsNoScript) {
    PageServer server;
    WebFixture f;
    const char* const refused[] = {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)",
                                   "data:text/html,hi", "qrc:/x.html", "mailto:a@b.c", "http:///nohost"};
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        // Starts each round from a known page, so the error text found below belongs to this
        // address and is not left over from the one before.
        f.view->loadHtml("<p>before</p>");
        EXPECT_FALSE(f.view->load(QString::fromLatin1(address)));
        EXPECT_FALSE(f.view->isLoading());
        // The view shows the refused address as its current one, although nothing was loaded from
        // it.
        EXPECT_EQ(f.view->url(), QUrl(QString::fromLatin1(address)));
        EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("cannot be opened")));
        // A password file has a line beginning with "root:", so this text would give away that the
        // file was read.
        EXPECT_FALSE(f.view->toPlainText().contains(QStringLiteral("root:")));
    }
    EXPECT_FALSE(f.view->load(QStringLiteral("www.example.com"))) << "no scheme: nothing loads";
    // The server has been listening all along, so an empty list shows that none of these addresses
    // led to a request.
    EXPECT_TRUE(server.requests.isEmpty());

    // A script is neither run nor shown; a picture is not fetched.
    server.page(QStringLiteral("/s"), "<html><body><p>before</p><script>document.write('ran');</script>"
                                     "<img src=\"/pic.png\"><p>after</p></body></html>");
    ASSERT_TRUE(f.loadAndWait(server.url(QStringLiteral("/s"))));
    const QString text = f.view->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("before")) && text.contains(QStringLiteral("after")));
    EXPECT_FALSE(text.contains(QStringLiteral("document.write")));
    EXPECT_FALSE(text.contains(QStringLiteral("ran")));
    // Leaves time for a late request for the picture to reach the server before the list is
    // compared.
    QTest::qWait(100);
    EXPECT_EQ(server.requests, QStringList{"/s"});
}

// Whatever names a local file or a resource of the program (a picture, a
// background, an imported style sheet; with or without a scheme) shows
// nothing of it. The file is plain red, as big as the view.
TEST(WebView, ShowsNothingAPageNamesOfLocalFilesOrResources) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Larger than the 1024 by 648 view, so a picture that got through as a background would fill
    // it.
    QImage red(1024, 1024, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(png));
    QFile css(dir.filePath(QStringLiteral("red.css")));
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    // Makes any paragraph large and red, so an imported sheet would be seen in the pixels.
    css.write("p { background-color: #ff0000; font-size: 300px }");
    css.close();
    const QString picture = QUrl::fromLocalFile(png).toString();
    const QString style = QUrl::fromLocalFile(css.fileName()).toString();
    // Pictures and style sheets are each named once as a file URL and once as a bare path, because
    // a check on the scheme alone would miss the second form.
    const QString pages[] = {
        QStringLiteral("<p>a</p><img src=\"%1\"><p>b</p>").arg(picture),
        QStringLiteral("<p>a</p><img src=\"%1\"><p>b</p>").arg(png),
        QStringLiteral("<body background=\"%1\"><p>a</p></body>").arg(picture),
        QStringLiteral("<p style=\"background-image:url(%1)\">a</p>").arg(png),
        QStringLiteral("<table background=\"%1\"><tr><td>a</td></tr></table>").arg(picture),
        QStringLiteral("<style>@import url(%1);</style><p>a</p>").arg(style),
        QStringLiteral("<style>@import url(%1);</style><p>a</p>").arg(css.fileName()),
    };
    WebFixture f;
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        f.view->loadHtml(page.toUtf8());
        const QImage shown = f.view->grab().toImage();
        int redPixels = 0;
        // Looks at every fourth pixel in both directions, which is enough for areas this big: 256
        // by 162 samples for a 1024 by 648 picture.
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4) redPixels += shown.pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_EQ(redPixels, 0);
    }
}

// Bytes read in the charset the caller names, whatever the page declares.
TEST(WebView, ReadsHtmlInTheCharsetGiven) {
    WebFixture f;
    // The page declares gb18030 but its bytes are UTF-8, three for each of the four characters.
    // Following the declaration would turn them into other text.
    const QByteArray page = "<html><head><meta charset=\"gb18030\"></head><body><p>" +
                            QStringLiteral("营业汇总").toUtf8() + "</p></body></html>";
    f.view->loadHtml(page, "UTF-8");
    EXPECT_EQ(f.view->toPlainText(), QStringLiteral("营业汇总"));
}

TEST(WebView, RedirectsOnlyToWebAddressesAndBadRepliesShowAnErrorPage) {
    PageServer server;
    // Both redirects are answered by the server with 302; what differs is whether the target is a
    // web address.
    server.page(QStringLiteral("/away"), "", "text/html", "302 Found", "Location: file:///etc/passwd\r\n");
    server.page(QStringLiteral("/on"), "", "text/html", "302 Found", "Location: /target\r\n");
    server.page(QStringLiteral("/target"), "<p>arrived</p>");
    server.page(QStringLiteral("/bin"), QByteArray(64, '\x01'), "application/octet-stream");
    server.page(QStringLiteral("/big"), QByteArray(4096, 'a'));
    server.page(QStringLiteral("/err"), "<p>server says no</p>", "text/html", "500 Internal Server Error");
    WebFixture f;
    ASSERT_TRUE(f.loadAndWait(server.url(QStringLiteral("/on"))));
    EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("arrived")));
    // The address after a redirect is that of the page reached, not the one asked for.
    EXPECT_EQ(f.view->url(), server.url(QStringLiteral("/target")));

    // The load starts, since the first address is a web address, and so it finishes with an error
    // page instead of being refused by load().
    ASSERT_TRUE(f.loadAndWait(server.url(QStringLiteral("/away"))));
    EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("cannot be shown")));
    EXPECT_FALSE(f.view->toPlainText().contains(QStringLiteral("root:")));
    EXPECT_FALSE(f.view->toPlainText().contains(QStringLiteral("root:")));

    ASSERT_TRUE(f.loadAndWait(server.url(QStringLiteral("/bin"))));
    // The error page names the content type that could not be shown.
    EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("application/octet-stream")));

    ASSERT_TRUE(f.loadAndWait(server.url(QStringLiteral("/err"))));
    EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("server says no"))) << "the server's own page";

    // Set this late because the limit stays in force for later loads. The page has 4096 bytes and
    // exceeds it.
    f.view->setMaximumPageSize(1000);
    ASSERT_TRUE(f.loadAndWait(server.url(QStringLiteral("/big"))));
    EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("too large")));

    // Nobody listens here any more: an error page, the view stays usable.
    QTcpServer gone;
    // Listening and closing again yields a port number on which a connection should be refused.
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
    const quint16 port = gone.serverPort();
    gone.close();
    ASSERT_TRUE(f.loadAndWait(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
    EXPECT_TRUE(f.view->toPlainText().contains(QStringLiteral("cannot be shown")));
    // Failed loads must leave the history usable.
    EXPECT_TRUE(f.view->canGoBack());
}

TEST(WebView, Screenshots) {
    WebFixture f;
    f.view->loadHtml(QStringLiteral("<html><body><h2 align=\"center\">营业日报</h2>"
                                    "<table border=\"1\" cellpadding=\"6\" cellspacing=\"0\" width=\"90%\" align=\"center\">"
                                    "<tr><th>日期</th><th>桌数</th><th>人数</th><th>金额</th></tr>"
                                    "<tr><td>2026-12-13</td><td>42</td><td>156</td><td>18,640.00</td></tr>"
                                    "<tr><td>2026-12-14</td><td>38</td><td>131</td><td>15,212.50</td></tr>"
                                    "</table><p align=\"center\"><a href=\"https://example.com/more\">更多</a></p>"
                                    "</body></html>")
                         .toUtf8());
    EXPECT_TRUE(
        f.window.grab().save(testutil::screenshotDir() + QStringLiteral("/platform-webview-landscape.png")));
    // Refused at once, so the error page is there without a wait and the return value is not
    // needed.
    f.view->load(QStringLiteral("file:///etc/passwd"));
    f.window.resize(768, 1004);
    // The view is not in a layout and does not follow the window, so it is resized by hand: 100
    // above it plus 904 fill the height of 1004.
    f.view->setGeometry(0, 100, 768, 904);
    EXPECT_TRUE(f.window.grab().save(testutil::screenshotDir() +
                                     QStringLiteral("/platform-webview-refused-portrait.png")));
}
