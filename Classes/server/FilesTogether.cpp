#include "FilesTogether.h"

#include "NSEncDec.h"
#include "NSServer.h"
#include "OfflineOrderFile.h"
#include "TextUtil.h"
#include "XMLDocument.h"

#include <QFile>
#include <QFileInfo>

namespace FilesTogether {
namespace {

QByteArray noteOf(const QList<Change>& changes) {
    Xml::Doc doc = Xml::newDoc("quorvin");
    for (const Change& c : changes) {
        xmlNode* n = Xml::addChild(Xml::root(doc), "file");
        Xml::setAttr(n, "name", c.name);
        if (c.bytes)
            Xml::setText(n, QString::fromLatin1(NSEncDec::encodeBase64(*c.bytes)));
        else
            Xml::setAttr(n, "remove", QStringLiteral("1"));
    }
    return Xml::dump(doc);
}

// The changes of a note; none for bytes that are not one, or that name a
// file outside the folder.
QList<Change> changesOf(const QByteArray& note) {
    const Xml::Doc doc = XMLDocument(note);
    QList<Change> out;
    for (xmlNode* n : Xml::children(Xml::root(doc), "file")) {
        Change c{Xml::attr(n, "name"), std::nullopt};
        if (!TextUtil::isSafeFileName(c.name)) return {};
        if (Xml::attr(n, "remove") != QLatin1String("1")) {
            bool ok = false;
            c.bytes = NSEncDec::decodeBase64(Xml::text(n).toLatin1(), &ok);
            if (!ok) return {};
        }
        out << c;
    }
    return out;
}

bool apply(const QString& folder, const QList<Change>& changes) {
    bool whole = true;
    for (const Change& c : changes) {
        const QString path = folder + u'/' + c.name;
        if (c.bytes)
            whole = OfflineOrderFile::save(path, *c.bytes) && whole;
        else if (QFileInfo(path).isFile())
            whole = QFile::remove(path) && whole;
    }
    return whole;
}

} // namespace

QString noteName() {
    return QStringLiteral("MOVE.ATD.NOTE");
}

bool save(const QString& folder, const QList<Change>& changes) {
    const QString note = folder + u'/' + noteName();
    // Without the note the files still go, one after the other.
    const bool noted = OfflineOrderFile::save(note, noteOf(changes));
    if (!apply(folder, changes)) return false;
    return !noted || QFile::remove(note);
}

void finish(const QString& folder) {
    const QString note = folder + u'/' + noteName();
    if (!QFileInfo(note).isFile()) return;
    QFile f(note);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QList<Change> changes = changesOf(f.readAll());
    f.close();
    if (apply(folder, changes)) QFile::remove(note);
}

} // namespace FilesTogether
