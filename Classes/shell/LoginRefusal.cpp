/*
 * Picks a word for codes 1, 2 and 4 and one for the rest; without a reply the code picks no word
 * but still ends the line.
 */
#include "LoginRefusal.h"

#include "LanguageText.h"

QString LoginRefusal::message(int code, bool answered) {
    QString word;
    if (!answered) {
        word = langText("login5");
    } else {
        switch (code) {
        case 1: word = langText("login1"); break;
        case 2: word = langText("login2"); break;
        case 4: word = langText("login3"); break;
        default: word = langText("login4"); break;
        }
    }
    return QStringLiteral("%1 (ID:%2)").arg(word).arg(code);
}
