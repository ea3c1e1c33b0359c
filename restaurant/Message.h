#pragma once
// One request as the terminals send it and the replies the server writes.
//
// A good reply must never hold the text "error" (a terminal takes any reply
// with it for an error reply): every reply passes through the escapes here.

#include "ServerConfig.h"
#include "XMLDocument.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The request document after the envelope was read and its command deciphered.
struct Request {
    Xml::Doc doc;
    xmlNode* data = nullptr;  // the <data> element (never null once parsed)
    QString uid;              // terminal identifier, the key of the command name
    QString command;          // deciphered command name
    bool keepOpen = false;    // dnt "0": the terminal reuses the connection
    QString peer;             // remote address and port, for the server's own records

    // The remote address without its port.
    QString address() const {
        const qsizetype colon = peer.lastIndexOf(u':');
        return colon < 0 ? peer : peer.left(colon);
    }
    // Text of a direct child of <data> ("" when missing).
    QString param(const char* name) const { return Xml::childText(data, name); }
};

// Reads the envelope; on failure answers false with the message for the user.
// A document beyond the limits, or one that declares markup (<!DOCTYPE...),
// is refused before it is parsed.
bool parseRequest(const QByteArray& bytes, Request& out, QString* message, const DocumentLimits& limits = {});

// A refusal of the request that the user is told about (an error reply
// carrying the message); the write transaction, if any, is rolled back.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The reply document <quorvin><data>...</data></quorvin>.
class ReplyDoc {
public:
    ReplyDoc();
    xmlNode* data() const { return m_data; }
    xmlNode* add(const char* name, const QString& text = QString()) { return add(m_data, name, text); }
    static xmlNode* add(xmlNode* parent, const char* name, const QString& text = QString());
    // The serialised reply with "error" escaped.
    QByteArray bytes() const;
    // The serialised document as it stands (for enciphered payloads).
    QByteArray plain() const { return Xml::dump(m_doc); }
    // The reply of a request that was carried out: result "ok", with the
    // table's id when one is given.
    static QByteArray ok(const QString& deskId = QString());

private:
    Xml::Doc m_doc;
    xmlNode* m_data;
};

namespace Reply {

// The error reply: contains "error" and the message in data/describe.
QByteArray error(const QString& message);
// Serialised XML with every "error" written as "&#101;rror" (same text once parsed).
QByteArray escapeError(QByteArray xml);
// Base64 text with a line break inside every "error" (the decoders skip it).
QByteArray breakError(QByteArray base64);
// The protected form: Base64 of the bytes enciphered under the key, "error" broken.
QByteArray protect(const QByteArray& plain, const QByteArray& key);

} // namespace Reply
