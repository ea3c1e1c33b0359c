/*
 * Issues a tablet's login secret and checks it, with only SHA-256 digests stored. Issuing moves
 * the current digest to the previous slot, and checking accepts either, so a secret survives one
 * reissue and ends at the second. Both sides build the digest the same way; changing its format
 * would invalidate the stored ones.
 */
#include "TabletSecret.h"

#include "Store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace TabletSecret {
namespace {

QByteArray digest(const QString& terminal, const QString& staffId, const QString& secret) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& part : {terminal, staffId, secret}) {
        const QByteArray bytes = part.toUtf8();
        // The byte length before each part keeps the boundaries distinct: "ab", "c" hashes as
        // 2:ab1:c, but "a", "bc" as 1:a2:bc.
        h.addData(QByteArray::number(bytes.size()) + ':' + bytes);
    }
    return h.result().toHex();
}

bool sameText(const QByteArray& a, const QByteArray& b) {
    if (a.isEmpty() || a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Goes through all bytes without stopping at a difference, so the time taken does not show
    // where it lies.
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString issue(Db& db, const QString& terminal) {
    QString staffId;
    {
        Stmt s = db.prepare("SELECT s.id FROM terminal t JOIN staff s ON s.id = t.staff_id WHERE t.uid = ?");
        s.bind(1, terminal);
        // No such terminal, or no staff row for it: the result is empty and nothing is written.
        if (!s.step()) return QString();
        staffId = s.text(0);
    }
    // 128 random bits as hex: plain ASCII for the login's cipher and the panel's field.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray raw(reinterpret_cast<const char*>(words), sizeof words);
    const QString secret = QString::fromLatin1(raw.toHex());
    // SQLite reads the right-hand sides from the old row, so the previous slot receives the digest
    // being replaced.
    Stmt u = db.prepare("UPDATE terminal SET previous_secret_hash = secret_hash, secret_hash = ? WHERE uid = ?");
    u.args(QString::fromLatin1(digest(terminal, staffId, secret)), terminal).run();
    return secret;
}

bool accepts(Db& db, const QString& terminal, const QString& staffId, const QString& password) {
    if (password.isEmpty()) return false;
    Stmt s = db.prepare("SELECT IFNULL(secret_hash, ''), IFNULL(previous_secret_hash, '') FROM terminal "
                        "WHERE uid = ? AND staff_id = ?");
    s.args(terminal, staffId);
    if (!s.step()) return false;
    const QByteArray given = digest(terminal, staffId, password);
    const bool last = sameText(given, s.text(0).toLatin1());
    const bool before = sameText(given, s.text(1).toLatin1());
    return last || before;
}

} // namespace TabletSecret
