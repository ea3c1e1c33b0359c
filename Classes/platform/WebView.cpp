/*
 * Fetches or accepts HTML, prepares it and shows it in a text browser, keeping a history of the
 * prepared pages. load() starts a request, onReplyFinished() judges the answer, and pageHtml()
 * decodes it; loadHtml() goes straight to pageHtml(). Pages and error messages all end in show(),
 * which maintains m_history and m_current. m_reply names the one fetch in progress, and starting
 * another or moving through the history stops it first.
 */
#include "WebView.h"

#include "PlatformFont.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr int kMaxHistory = 50;
constexpr int kTransferTimeoutMs = 30000;

// The three texts are escaped because they can hold outside input, such as an address. Passing
// them in one arg() call keeps a "%2" inside one of them from being replaced.
QString messagePage(const QString& title, const QString& message, const QString& address) {
    return QStringLiteral("<html><body style=\"background:#f4f4f6;\"><p>&nbsp;</p><p>&nbsp;</p>"
                          "<p align=\"center\" style=\"font-size:22px; color:#333;\"><b>%1</b></p>"
                          "<p align=\"center\" style=\"font-size:15px; color:#555;\">%2</p>"
                          "<p align=\"center\" style=\"font-size:13px; color:#888;\">%3</p>"
                          "</body></html>")
        .arg(title.toHtmlEscaped(), message.toHtmlEscaped(), address.toHtmlEscaped());
}

// Script blocks would otherwise show as text.
QString withoutScripts(QString html) {
    // The lazy match ends at the first closing tag, so text between two scripts survives. A script
    // that is never closed is removed to the end of the page.
    static const QRegularExpression script(QStringLiteral("<script\\b[^>]*>.*?(</script\\s*>|$)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    return html.remove(script);
}

} // namespace

// The text browser refusing everything it would open by itself: links come
// to the web view, resources are never read.
class WebView::Browser : public QTextBrowser {
public:
    explicit Browser(QWidget* parent) : QTextBrowser(parent) {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setObjectName(QStringLiteral("webViewBrowser"));
    }
    // An empty answer would make the document read the name as a local file
    // or a resource of the program itself; a blank one ends the search.
    QVariant loadResource(int type, const QUrl&) override {
        if (type == QTextDocument::ImageResource) {
            QImage blank(1, 1, QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            return blank;
        }
        if (type == QTextDocument::StyleSheetResource) return QStringLiteral("");
        return QByteArray("");
    }

protected:
    // setSource() ends here, so doing nothing keeps the browser on the HTML that show() gave it.
    void doSetSource(const QUrl&, QTextDocument::ResourceType) override {}
};

WebView::WebView(QWidget* parent) : QWidget(parent) {
    m_browser = new Browser(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &WebView::followLink);
    m_network = new QNetworkAccessManager(this);
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

WebView::~WebView() {
    if (m_reply) {
        // Disconnects first, because abort() emits finished() at once and would run
        // onReplyFinished() on a view being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool WebView::isAllowed(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QTextBrowser* WebView::browser() const { return m_browser; }

QUrl WebView::url() const { return m_current >= 0 ? m_history[m_current].url : QUrl(); }

QString WebView::title() const { return m_browser->documentTitle(); }

QString WebView::toPlainText() const { return m_browser->toPlainText(); }

void WebView::loadHtml(const QByteArray& html, const QByteArray& charset) {
    stopLoading();
    Q_EMIT loadStarted(QUrl());
    // Phrased as a content type so that pageHtml() treats given bytes and fetched pages alike.
    const QByteArray type = charset.isEmpty() ? QByteArrayLiteral("text/html") : "text/html; charset=" + charset;
    show({QUrl(), pageHtml(html, type)}, true);
    Q_EMIT loadFinished(true);
}

// True means that a fetch has started, not that it succeeded. An address without a scheme, such as
// "page.html", is relative and returns false with nothing changed, while another scheme stops the
// current fetch and shows the refusal page.
bool WebView::load(const QUrl& url) {
    if (!url.isValid() || url.isRelative()) return false;
    stopLoading();
    if (!isAllowed(url)) {
        showError(url, tr("This address cannot be opened here."));
        return false;
    }
    Q_EMIT loadStarted(url);
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setMaximumRedirectsAllowed(10);
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        // Only to another web address, never down from https to http.
        const bool downgrade = reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
                               target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
        if (isAllowed(target) && !downgrade) {
            Q_EMIT reply->redirectAllowed();
        } else {
            // The mark must be set before abort(), which runs onReplyFinished() before it returns;
            // that reads the mark to choose the message.
            reply->setProperty("refused", target);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        // Checked as the bytes arrive, so a huge page is stopped midway. A page of exactly
        // m_maxBytes passes.
        if (received > m_maxBytes) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
    return true;
}

void WebView::stopLoading() {
    if (!m_reply) return;
    QNetworkReply* reply = m_reply;
    // Cleared and disconnected before abort(), so the stopped fetch shows no error page and emits
    // no loadFinished.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void WebView::onReplyFinished(QNetworkReply* reply) {
    reply->deleteLater();
    // An answer that is no longer the current fetch must not replace the page shown.
    if (reply != m_reply) return;
    m_reply = nullptr;
    const QUrl url = reply->url();
    if (reply->property("tooLarge").toBool()) {
        showError(url, tr("The page is too large."));
        return;
    }
    if (reply->property("refused").isValid()) {
        showError(reply->property("refused").toUrl(), tr("This address cannot be opened here."));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A server's own error page (4xx, 5xx) is shown as it comes.
    const int error = reply->error();
    // These are Qt's error codes, not HTTP status codes: a 404 arrives as ContentNotFoundError,
    // 203, and counts as a page. A refused connection is 1 and gets the message page instead.
    const bool httpError = (error >= 201 && error < 300) || (error >= 401 && error < 500);
    if (error != QNetworkReply::NoError && !httpError) {
        showError(url, reply->errorString());
        return;
    }
    const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // Drops the parameters: "Text/HTML; charset=utf-8" becomes "text/html". An answer without a
    // type passes and is treated as HTML.
    const QString mime = QString::fromLatin1(type).section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (!mime.isEmpty() && mime != QLatin1String("text/html") && mime != QLatin1String("text/plain")) {
        showError(url, tr("This kind of page (%1) cannot be shown.").arg(mime));
        return;
    }
    // Uses the reply's address, which after redirects is the final one, so relative links resolve
    // against it.
    show({url, pageHtml(reply->readAll(), type)}, true);
    // A server's error page is shown but still reported as a failure.
    Q_EMIT loadFinished(status < 400);
}

QString WebView::pageHtml(const QByteArray& bytes, const QByteArray& contentType) const {
    QStringDecoder decoder;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9_.:-]+)"),
                           QRegularExpression::CaseInsensitiveOption)
            .match(QString::fromLatin1(contentType));
    // The charset from the content type comes first. If it is missing or unknown to Qt the decoder
    // stays invalid, and the page's own declaration is tried, then UTF-8.
    if (m.hasMatch()) decoder = QStringDecoder(m.captured(1).toLatin1().constData());
    if (!decoder.isValid()) {
        const auto encoding = QStringConverter::encodingForHtml(bytes);
        decoder = QStringDecoder(encoding.value_or(QStringConverter::Utf8));
    }
    const QString text = decoder.decode(bytes);
    // Plain text is escaped so that its angle brackets show as characters and are not read as
    // markup.
    if (contentType.trimmed().toLower().startsWith("text/plain"))
        return QStringLiteral("<pre>%1</pre>").arg(text.toHtmlEscaped());
    return withoutScripts(text);
}

// A new page drops the pages ahead of the current one: with five pages and m_current at 2, two are
// removed, the new one is added and m_current becomes 3. Beyond kMaxHistory the oldest go. Back
// and forward pass false, which leaves the list alone while `page` refers to an entry in it.
void WebView::show(const Page& page, bool addToHistory) {
    if (addToHistory) {
        while (m_history.size() > m_current + 1) m_history.removeLast();
        m_history.append(page);
        while (m_history.size() > kMaxHistory) m_history.removeFirst();
        m_current = int(m_history.size()) - 1;
    }
    m_browser->setHtml(page.html);
    // A page's text takes the program's faces, as every screen's does,
    // whatever family it names ("sans-serif" is the machine's choice).
    QTextCursor all(m_browser->document());
    all.select(QTextCursor::Document);
    QTextCharFormat faces;
    faces.setFontFamilies(PlatformFont::families());
    // Merging changes the font families alone; sizes, weights and colours from the page stay.
    all.mergeCharFormat(faces);
}

// The message becomes a history entry like a page, so going back returns to what was shown before.
// It emits its own loadStarted and loadFinished(false).
void WebView::showError(const QUrl& url, const QString& message) {
    Q_EMIT loadStarted(url);
    QString address = url.toDisplayString(QUrl::RemovePassword);
    if (address.size() > 120) address = address.left(120) + QStringLiteral("…");
    show({url, messagePage(tr("The page cannot be shown"), message, address)}, true);
    Q_EMIT loadFinished(false);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    stopLoading();
    // Moves the index before showing, so that url() matches the page shown.
    --m_current;
    show(m_history[m_current], false);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    stopLoading();
    ++m_current;
    show(m_history[m_current], false);
}

void WebView::followLink(const QUrl& link) {
    // A jump inside the page shown.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        m_browser->scrollToAnchor(link.fragment());
        return;
    }
    const QUrl base = url();
    // On a page at /a/x.html, "b.html" becomes /a/b.html. HTML given as bytes has no address to
    // resolve against, so the link stays relative; load() would return false for it without a
    // word, hence the message below.
    const QUrl target = link.isRelative() && isAllowed(base) ? base.resolved(link) : link;
    if (target.isRelative()) {
        showError(target, tr("This address cannot be opened here."));
        return;
    }
    load(target);
}
