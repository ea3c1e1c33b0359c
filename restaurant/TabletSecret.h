#pragma once
// The preset user's login secret of one tablet. Staff passwords are kept only
// as hashes, so the menu list cannot push one; the server makes a random
// secret per tablet instead, pushes it to that tablet alone and keeps only a
// hash bound to the tablet and the user, so it logs in nobody else, nowhere else.

#include <QString>

class Db;

namespace TabletSecret {

// A new secret for the tablet's preset user: its hash replaces the stored one
// (which stays valid once more, for a reply lost on the way). Empty when the
// tablet has no preset user who exists. Runs inside a write transaction.
QString issue(Db& db, const QString& terminal);

// Whether the password is the secret last issued to this tablet for this user
// (or the one before).
bool accepts(Db& db, const QString& terminal, const QString& staffId, const QString& password);

} // namespace TabletSecret
