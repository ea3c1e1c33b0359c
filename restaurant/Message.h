#pragma once
// One request as the terminals send it and the replies the server writes.
//
// A good reply must never hold the text "error" (a terminal takes any reply
// with it for an error reply): every reply passes through the escapes here.

#include "RequestTree.h"
#include "ServerConfig.h"
#include "XMLDocument.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The longest tablet identifier a request may carry (a tablet keeps its own
// within 64 characters), and the longest waiter or table a request needing
// no session may name: whoever sends those, what the server keeps of them
// is bounded.
constexpr int kMaxTabletIdLength = 128;
constexpr int kMaxIdLength = 64;

// The request document after the envelope was read and its command deciphered.
struct Request {
    Xml::ReadTree tree;
    const Xml::ReadNode* data = nullptr; // the <data> element (never null once parsed)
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
    // The same, refused (Refusal, naming `what`) beyond `maxChars` characters.
    QString bounded(const char* name, int maxChars, const QString& what) const;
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
    // The error reply; a refusal the tablet acts on adds what it needs.
    virtual QByteArray reply() const;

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

// A reply written straight as text, for the long ones (a table's lines):
// the same bytes as a ReplyDoc of the same elements would give, without
// building a tree of them first. Elements are written in order: start()
// one, give its attributes, then end() it with its text, or add children
// and close() it.
class ReplyText {
public:
    ReplyText();
    // A new element inside the open one (<data> at first).
    ReplyText& start(const char* name);
    ReplyText& attr(const char* name, QStringView value);
    ReplyText& attr(const char* name, QLatin1StringView value);
    ReplyText& attr(const char* name, const char* value) { return attr(name, QLatin1StringView(value)); }
    ReplyText& attr(const char* name, qint64 value);
    // A value in UTF-8 as stored; text that is not valid UTF-8 is written as
    // QString::fromUtf8 reads it.
    ReplyText& attrUtf8(const char* name, std::string_view value);
    // Ends the element just started, with its text (none: an empty element).
    void end(QStringView text = {});
    // Ends an element that children were added to (or none).
    void close();
    // start(name) then end(text).
    void add(const char* name, QStringView text = {}) { start(name).end(text); }
    // The serialised reply with "error" escaped; the writer is done with.
    QByteArray bytes();

private:
    void finishStartTag();
    std::string m_out;
    std::vector<const char*> m_open; // elements with children being written
    bool m_inStartTag = false;       // the last start tag may still take attributes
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
