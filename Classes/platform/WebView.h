#pragma once
// A web view for pages the program trusts to show but not to run: HTML it
// already has, or a page fetched from an http or https address. It runs no
// scripts, reads no local files and opens no other scheme: such an address,
// typed or clicked, shows a refusal page and nothing is fetched or opened.
// Pictures and style sheets a page names are not loaded. Back and forward
// move through the pages shown, without fetching them again.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;

class WebView : public QWidget {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    // Shows HTML bytes, without an address: only absolute http and https
    // links in it can be followed. The bytes are read in `charset` when one
    // is given, else in the charset the page names, else as UTF-8.
    void loadHtml(const QByteArray& html, const QByteArray& charset = {});
    // Fetches and shows the page. NO when the address is refused (the
    // refusal page is shown then) or not a valid web address (nothing changes).
    bool load(const QUrl& url);
    bool load(const QString& address) { return load(QUrl(address, QUrl::StrictMode)); }
    void stopLoading();
    bool isLoading() const { return m_reply != nullptr; }

    bool canGoBack() const { return m_current > 0; }
    bool canGoForward() const { return m_current + 1 < m_history.size(); }
    void goBack();
    void goForward();

    // The address of the page shown; empty for HTML bytes.
    QUrl url() const;
    QString title() const;
    QString toPlainText() const;
    QTextBrowser* browser() const;

    // http and https with a host, nothing else.
    static bool isAllowed(const QUrl& url);
    // Pages larger than this are cut off with an error (8 MB unless set).
    void setMaximumPageSize(qint64 bytes) { m_maxBytes = bytes; }

Q_SIGNALS:
    void loadStarted(const QUrl& url);
    // A page (or the refusal or error page) is shown.
    void loadFinished(bool ok);

private:
    struct Page {
        QUrl url;
        QString html;
    };
    class Browser;

    void followLink(const QUrl& link);
    void show(const Page& page, bool addToHistory);
    void showError(const QUrl& url, const QString& message);
    void onReplyFinished(QNetworkReply* reply);
    QString pageHtml(const QByteArray& bytes, const QByteArray& contentType) const;

    Browser* m_browser = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr; // the page being fetched; owned by m_network
    QList<Page> m_history;
    int m_current = -1;
    qint64 m_maxBytes = 8 * 1024 * 1024;
};
