#include "Message.h"

#include "NSEncDec.h"

namespace {

bool plainCommandName(const QString& s) {
    if (s.isEmpty() || s.size() > 32) return false;
    for (const QChar c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_') return false;
    return true;
}

} // namespace

bool parseRequest(const QByteArray& bytes, Request& out, QString* message) {
    out.doc = XMLDocument(bytes);
    xmlNode* root = Xml::root(out.doc);
    if (!root || Xml::name(root) != QLatin1String("quorvin")) {
        *message = QStringLiteral("请求格式错误");
        return false;
    }
    out.uid = Xml::attr(root, "UID");
    out.keepOpen = Xml::attr(root, "dnt") == QLatin1String("0");
    out.data = Xml::child(root, "data");
    const QString cmd = Xml::attr(root, "cmd");
    if (cmd == QLatin1String("disconnect")) {
        out.command = cmd;
        return true;
    }
    if (!out.data) {
        *message = QStringLiteral("请求缺少数据");
        return false;
    }
    const QByteArray key = out.uid.toUtf8();
    bool ok = false;
    const QByteArray enciphered = NSEncDec::decodeBase64(cmd.toLatin1(), &ok);
    if (!NSEncDec::isUsableKey(key) || !ok || enciphered.isEmpty()) {
        *message = QStringLiteral("无法识别的命令");
        return false;
    }
    out.command = QString::fromLatin1(NSEncDec().Encrypt(enciphered, key));
    if (!plainCommandName(out.command)) {
        *message = QStringLiteral("无法识别的命令");
        return false;
    }
    return true;
}

ReplyDoc::ReplyDoc() : m_doc(Xml::newDoc("quorvin")) { m_data = Xml::addChild(Xml::root(m_doc), "data"); }

xmlNode* ReplyDoc::add(xmlNode* parent, const char* name, const QString& text) {
    return text.isEmpty() ? Xml::addChild(parent, name) : Xml::addChild(parent, name, text);
}

QByteArray ReplyDoc::bytes() const { return Reply::escapeError(Xml::dump(m_doc)); }

QByteArray ReplyDoc::ok(const QString& deskId) {
    ReplyDoc reply;
    reply.add("result", QStringLiteral("ok"));
    if (!deskId.isNull()) reply.add("deskid", deskId);
    return reply.bytes();
}

namespace Reply {

QByteArray error(const QString& message) {
    ReplyDoc doc;
    doc.add("result", QStringLiteral("error"));
    doc.add("describe", message);
    // No escaping: this reply is meant to be recognised as an error.
    return Xml::dump(doc.data()->doc);
}

QByteArray escapeError(QByteArray xml) {
    // Our element and attribute names never contain the word, so every hit is
    // inside text or an attribute value, where a character reference is valid.
    return xml.replace("error", "&#101;rror");
}

QByteArray breakError(QByteArray base64) {
    qsizetype at = 0;
    while ((at = base64.indexOf("error", at)) >= 0) {
        base64.insert(at + 3, '\n');
        at += 4;
    }
    return base64;
}

QByteArray protect(const QByteArray& plain, const QByteArray& key) {
    return breakError(NSEncDec::encodeBase64(NSEncDec().Decrypt(plain, key)));
}

} // namespace Reply
