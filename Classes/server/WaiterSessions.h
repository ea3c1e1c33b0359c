#pragma once
// The sessions this tablet holds, one per waiter: the login's reply hands
// one out, and every request that names the waiter carries it (`session` in
// `data`), since the server takes a change only within a live session of the
// waiter it names. A line goes out under the waiter who ordered it, so the
// session of every waiter whose lines the tablet still holds is kept, side by
// side, in the credential store (the keyring, where there is one: it outlives
// the program; without one, for the running process only, never in a file).
//
// A change the server refuses for want of a live session (its reply names
// the waiter in `relogin`) ends that waiter's session here: the tablet
// forgets the token, and the next act of that waiter asks for a login first
// (AccessRules). Nothing else is lost: the lines stay where the refusal left
// them and go out after the login, each once, as any refused send.
//
// The next login names the session it follows (`previoussession`): the
// server then knows a line stored in it as this tablet's, and a line
// another device under the same identifier stored meanwhile as that
// device's, however the numbers fall.

#include <QString>

class WaiterSessions {
public:
    // The waiter's token; empty when the tablet holds none.
    static QString token(const QString& waiterId);
    // A login's token (an empty one: the server gave none).
    static void keep(const QString& waiterId, const QString& token);
    // The server ended the waiter's session.
    static void end(const QString& waiterId);
    // The server ended it and the waiter has not logged in again since.
    static bool ended(const QString& waiterId);
    // The session a new login of the waiter follows: the one held, else the
    // last one the server ended; empty for none.
    static QString previous(const QString& waiterId);
    // Forgets what this process read (tests; the store keeps its entries).
    static void reset();

    // The credential store's name of a waiter's session, and of the last
    // one the server ended.
    static QString secretName(const QString& waiterId);
    static QString endedSecretName(const QString& waiterId);
};
