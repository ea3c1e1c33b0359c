#include "FilesTogether.h"

#include "NSEncDec.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "OfflineOrderFile.h"
#include "ScreenHost.h"
#include "TextUtil.h"
#include "XMLDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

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
std::optional<QList<Change>> changesOf(const QByteArray& note) {
    int error = 0;
    const Xml::Doc doc = XMLDocument(note, 0, &error);
    if (error != 0 || !Xml::root(doc)) return std::nullopt;
    QList<Change> out;
    for (xmlNode* n : Xml::children(Xml::root(doc), "file")) {
        Change c{Xml::attr(n, "name"), std::nullopt};
        if (!TextUtil::isSafeFileName(c.name)) return std::nullopt;
        if (Xml::attr(n, "remove") != QLatin1String("1")) {
            bool ok = false;
            c.bytes = NSEncDec::decodeBase64(Xml::text(n).toLatin1(), &ok);
            if (!ok) return std::nullopt;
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

// The changes a note in the folder holds; none when there is no note. A
// note that cannot be read is kept aside: its files stay as they are (the
// jobs they finish settle by reading the server), never half rewritten.
QList<Change> noted(const QString& folder) {
    const QString path = folder + u'/' + noteName();
    const QFileInfo info(path);
    if (!info.exists()) return {};
    QFile f(path);
    std::optional<QList<Change>> changes;
    if (info.isFile() && f.open(QIODevice::ReadOnly)) changes = changesOf(f.readAll());
    if (changes) return *changes;
    keepAside(folder, noteName());
    return {};
}

bool namesAny(const QList<Change>& changes, const QStringList& names) {
    return std::any_of(changes.begin(), changes.end(),
                       [&](const Change& c) { return names.contains(c.name); });
}

} // namespace

QString noteName() {
    return QStringLiteral("MOVE.ATD.NOTE");
}

bool save(const QString& folder, const QList<Change>& changes) {
    QStringList names;
    for (const Change& c : changes)
        names << c.name;
    if (!release(folder, names)) return false;
    // What an earlier save could not write stays in the note with the new
    // files, and is tried again with them.
    const QList<Change> all = noted(folder) + changes;
    const QString note = folder + u'/' + noteName();
    // Without the note the files still go, one after the other.
    if (!OfflineOrderFile::save(note, noteOf(all))) return apply(folder, changes);
    return apply(folder, all) && QFile::remove(note);
}

void finish(const QString& folder) {
    const QString note = folder + u'/' + noteName();
    if (!QFileInfo::exists(note)) return;
    const QList<Change> changes = noted(folder);
    if (QFileInfo(note).isFile() && apply(folder, changes)) QFile::remove(note);
}

bool release(const QString& folder, const QStringList& names) {
    const QString note = folder + u'/' + noteName();
    if (!QFileInfo::exists(note)) return true;
    finish(folder);
    if (!QFileInfo::exists(note)) return true;
    QList<Change> left = noted(folder);
    if (!namesAny(left, names)) return true;
    left.removeIf([&](const Change& c) { return names.contains(c.name); });
    if (left.isEmpty()) return QFile::remove(note);
    return OfflineOrderFile::save(note, noteOf(left));
}

bool keepAside(const QString& folder, const QString& name) {
    const QString path = folder + u'/' + name;
    QString kept = name + QStringLiteral(".DAMAGED");
    for (int n = 2; QFileInfo::exists(folder + u'/' + kept); ++n)
        kept = name + QStringLiteral(".DAMAGED.") + QString::number(n);
    const bool moved = QDir(folder).rename(name, kept);
    qWarning("%s cannot be read; %s", qPrintable(path),
             moved ? qPrintable(QStringLiteral("kept as ") + kept) : "and it could not be renamed aside");
    const QString message = moved ? TextUtil::formatArgs(langText("filedamaged"), name, kept)
                                  : TextUtil::formatArgs(langText("filedamaged2"), name, kept);
    const auto tell = [message] {
        if (ScreenHost* host = NSServer::getRootController())
            host->showAlert(langText("tishi"), message, langText("onok"));
    };
    // Met by the start-up load, before the screen is up: said once it is.
    if (NSServer::getRootController())
        tell();
    else if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), tell);
    return moved;
}

} // namespace FilesTogether
