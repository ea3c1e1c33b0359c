#pragma once
// One report query of the report screen: a web page opened directly, or a
// server query sent with two typed inputs.

#include <QString>

class NSWebSearchConditionClass {
public:
    static constexpr int kWebPage = 10001;
    static constexpr int kServerQuery = 10002;

    // The kind of a query element: a web page when it has no url or its url
    // holds "http" (in that case only), a server query otherwise.
    static int TypeForUrl(bool hasUrl, const QString& url) {
        return !hasUrl || url.contains(QLatin1String("http"), Qt::CaseSensitive) ? kWebPage : kServerQuery;
    }

    int wst_type = 0;
    QString url; // the web address, or the name of the server query
    QString p1;  // placeholders of the two inputs
    QString p2;
    QString title;
};
