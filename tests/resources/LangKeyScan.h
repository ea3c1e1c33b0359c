#pragma once
// Finds the language keys the program looks up: every langText("key") in
// the sources, with the number of arguments the text is filled with when it
// is the format of TextUtil::formatArgs(langText("key"), a, b) or of
// TextUtil::format(langText("key"), {a, b}). A text used any other way is
// shown as it stands, so it must hold no placeholder.

#include <QList>
#include <QString>
#include <QStringList>

struct LangKeyUse {
    QString file;
    int line = 0;
    QString key;    // empty when the argument is not one string literal
    int args = 0;   // arguments passed; -1 when they cannot be counted
    QString origin; // the call as written, for messages
};

namespace langscan {

// The source with comments blanked out (line breaks kept), strings intact.
QString stripComments(const QString& source);
QList<LangKeyUse> scanSource(const QString& source, const QString& fileName);
// Every .h and .cpp file under the folders, recursively.
QList<LangKeyUse> scanTree(const QStringList& folders);

// The placeholders of a language text in order ("%@", "%i", "%.2f"...), as
// TextUtil::format reads them; "%%" and unknown specifiers are not ones.
QStringList placeholders(const QString& text);

} // namespace langscan
