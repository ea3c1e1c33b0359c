#pragma once
// The numbers that give this tablet's changing requests their identity
// (`<request>` in `<data>`, beside the tablet identifier of the envelope):
// the restaurant server keeps each one's answer and answers a repeat with it,
// so no number may ever come twice, across stops, restarts and a data
// folder copied back from a backup.
//
// "REQUEST.NUMBER" in the data folder holds the end of the block of numbers
// handed out; it is written whole before any number of a new block is used.
// A new block starts past both that end and the clock (milliseconds x 1000),
// so a lost or older file never gives a number out again.

#include <QString>

namespace RequestNumbers {

QString fileName();
// A number never given before; 0 when the file cannot be written (the
// request then goes without an identity).
qint64 next();
// The same as text, "" for 0.
QString nextText();
// Forgets the block held in memory, as a restart does (tests).
void restart();

} // namespace RequestNumbers
