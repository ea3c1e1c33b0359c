#pragma once
// The text of a language key from the language table the program speaks
// (NSServer::getLangueManager); a null text when the file lacks it. Every
// lookup of the program goes through here with the key as one literal, so
// the keys can be checked against the language files.

#include <QString>

QString langText(const char* key);
