/*
 * Finds the langText calls in C++ source text and reports each with its key, its line and the
 * number of arguments its format call passes. scanTree collects the files and hands each text to
 * scanSource, which blanks comments, then literal contents, and searches the second copy while it
 * reads keys and arguments from the first. Both passes replace characters one for one, so an index
 * found in one copy is valid in the other. placeholders works on language texts instead; its
 * result is what the tests hold against the counted arguments.
 */
#include "LangKeyScan.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace langscan {

namespace {

bool isIdent(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Index just past the literal that starts at i (a quote), escapes honoured.
qsizetype skipLiteral(const QString& s, qsizetype i) {
    const QChar quote = s[i];
    for (++i; i < s.size(); ++i) {
        // The escaped character is passed over unread, so the inner quote of "a\"b" does not end
        // the literal.
        if (s[i] == u'\\') {
            ++i;
        } else if (s[i] == quote || s[i] == u'\n') {
            // A line break ends the literal too, so a stray quote affects its own line and not the
            // rest of the text.
            return i + 1;
        }
    }
    // The text ended inside the literal. After a trailing backslash this is size() + 1, so callers
    // must compare with < before they index.
    return i;
}

qsizetype skipSpace(const QString& s, qsizetype i) {
    while (i < s.size() && s[i].isSpace()) ++i;
    return i;
}

// The top-level pieces between the bracket at open and its partner; -1 in
// end when it is never closed.
QStringList splitArgs(const QString& s, qsizetype open, qsizetype* end) {
    const QChar closer = s[open] == u'(' ? u')' : s[open] == u'{' ? u'}' : u']';
    QStringList parts;
    int depth = 0;
    qsizetype from = open + 1;
    for (qsizetype i = open + 1; i < s.size();) {
        const QChar c = s[i];
        if (c == u'"' || c == u'\'') {
            // Literals are jumped whole: the comma and bracket in "x, y)" neither split an
            // argument nor close the call.
            i = skipLiteral(s, i);
            continue;
        }
        if (c == u'(' || c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u')' || c == u'}' || c == u']') {
            if (depth == 0) {
                // Nested brackets are only counted, but the one that ends the list must match the
                // opening one; otherwise the result is the same as for a list never closed.
                if (c != closer) break;
                parts << s.mid(from, i - from).trimmed();
                if (end) *end = i;
                // Empty brackets give one empty piece, which would count as an argument; () and {}
                // must yield none.
                if (parts.size() == 1 && parts[0].isEmpty()) parts.clear();
                return parts;
            }
            --depth;
        } else if (c == u',' && depth == 0) {
            parts << s.mid(from, i - from).trimmed();
            from = i + 1;
        }
        ++i;
    }
    if (end) *end = -1;
    return {};
}

// The content of a string literal that is exactly the text t, else a null text.
QString literalValue(const QString& t) {
    // The literal must reach the end of the text: "a" + b stops after three characters and is
    // refused.
    if (t.size() < 2 || t.front() != u'"' || skipLiteral(t, 0) != t.size()) return {};
    QString v = t.mid(1, t.size() - 2);
    v.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    v.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return v;
}

// The text with the inside of every string and character literal blanked,
// so a name inside a literal is not taken for a call.
QString blankLiterals(const QString& s) {
    QString out = s;
    for (qsizetype i = 0; i < out.size();) {
        if (out[i] == u'"' || out[i] == u'\'') {
            const qsizetype end = skipLiteral(out, i);
            // The first and last characters stay, so the quotes survive and the length is
            // unchanged.
            for (qsizetype k = i + 1; k + 1 < end; ++k) out[k] = u'_';
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

} // namespace

QString stripComments(const QString& src) {
    QString out = src;
    for (qsizetype i = 0; i < out.size();) {
        const QChar c = out[i];
        if (c == u'"' || c == u'\'') {
            i = skipLiteral(out, i);
        } else if (c == u'/' && i + 1 < out.size() && out[i + 1] == u'/') {
            while (i < out.size() && out[i] != u'\n') out[i++] = u' ';
        } else if (c == u'/' && i + 1 < out.size() && out[i + 1] == u'*') {
            out[i++] = u' ';
            out[i++] = u' ';
            while (i < out.size() && !(out[i] == u'*' && i + 1 < out.size() && out[i + 1] == u'/')) {
                if (out[i] != u'\n') out[i] = u' ';
                ++i;
            }
            if (i < out.size()) {
                out[i++] = u' ';
                out[i++] = u' ';
            }
        } else {
            ++i;
        }
    }
    return out;
}

QList<LangKeyUse> scanSource(const QString& source, const QString& fileName) {
    static const QString kCall = QStringLiteral("langText");
    const QString s = stripComments(source);
    const QString code = blankLiterals(s);
    QList<LangKeyUse> uses;
    for (qsizetype at = code.indexOf(kCall); at >= 0; at = code.indexOf(kCall, at + kCall.size())) {
        // Together with the test below this takes whole names only: mylangText and langTextFor are
        // passed over.
        if (at > 0 && isIdent(s[at - 1])) continue;
        const qsizetype after = at + kCall.size();
        if (after < s.size() && isIdent(s[after])) continue;
        const qsizetype open = skipSpace(s, after);
        if (open >= s.size() || s[open] != u'(') continue;
        qsizetype close = -1;
        const QStringList inner = splitArgs(s, open, &close);
        // The declaration and definition take a parameter, not a key.
        if (inner.size() == 1 && inner[0].startsWith(QLatin1String("const char"))) continue;

        LangKeyUse use;
        use.file = fileName;
        use.line = int(s.left(at).count(u'\n')) + 1;
        // With no closing bracket there is no end to cut at, so the first 40 characters stand in
        // for the call.
        use.origin = close > 0 ? s.mid(at, close - at + 1).simplified() : s.mid(at, 40).simplified();
        use.key = inner.size() == 1 ? literalValue(inner[0]) : QString();

        // Is this call the format argument of TextUtil::formatArgs or format?
        qsizetype b = at - 1;
        while (b >= 0 && s[b].isSpace()) --b;
        // Only a bracket directly before the call makes it the first argument. In formatArgs(fmt,
        // langText("k")) a comma stands there, and args stays 0.
        if (b >= 0 && s[b] == u'(') {
            qsizetype e = b - 1;
            while (e >= 0 && s[e].isSpace()) --e;
            qsizetype f = e;
            while (f >= 0 && isIdent(s[f])) --f;
            const QString fn = s.mid(f + 1, e - f);
            if (fn == QLatin1String("formatArgs") || fn == QLatin1String("format")) {
                const QStringList outer = splitArgs(s, b, nullptr);
                if (fn == QLatin1String("formatArgs")) {
                    // The pieces include the langText call itself: a key and two names give 3 - 1
                    // = 2. An unclosed call has no pieces and gives -1, not countable.
                    use.args = int(outer.size()) - 1;
                } else if (outer.size() == 2 && outer[1].startsWith(u'{')) {
                    use.args = int(splitArgs(outer[1], 0, nullptr).size());
                } else {
                    use.args = -1;
                }
                use.origin = fn + QStringLiteral("(") + outer.join(QStringLiteral(", ")) + QStringLiteral(")");
            }
        }
        uses << use;
    }
    return uses;
}

QList<LangKeyUse> scanTree(const QStringList& folders) {
    QList<LangKeyUse> all;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext()) files << it.next();
        // The iterator promises no order; sorting keeps the messages in the same order on each
        // run.
        files.sort();
        for (const QString& path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            all << scanSource(QString::fromUtf8(f.readAll()), path);
        }
    }
    return all;
}

QStringList placeholders(const QString& text) {
    QStringList found;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (text[i] != u'%') continue;
        qsizetype j = i + 1;
        if (text[j] == u'.' && j + 1 < n && text[j + 1].isDigit()) {
            ++j;
            while (j < n && text[j].isDigit()) ++j;
            if (j < n && text[j] == u'f') found << text.mid(i, j - i + 1);
            // The loop's own step then passes the character at j, so "%.2x" is consumed without
            // being recorded.
            i = j;
            continue;
        }
        const QChar c = text[j];
        if (c == u'%') {
            // Both signs are consumed, or the second one in "%%d" would start a placeholder.
            i = j;
        } else if (c == u'@' || c == u'i' || c == u'd' || c == u'g' || c == u's' || c == u'f' || c == u'u') {
            found << text.mid(i, 2);
            i = j;
        } else if (c == u'l' && j + 1 < n && (text[j + 1] == u'd' || text[j + 1] == u'i' || text[j + 1] == u'u')) {
            found << text.mid(i, 3);
            i = j + 1;
        }
    }
    return found;
}

} // namespace langscan
