#pragma once
// What the user reads when a login is not accepted, wherever the login ran
// (the login panel, the demo login of the root): "%@ (ID:%i)" with the word
// for the server's code, or, when no reply came back at all, that the server
// did not answer.

#include <QString>

class LoginRefusal {
public:
    // `code` is the server's code (-1 when the exchange failed); `answered`
    // whether a reply came back.
    static QString message(int code, bool answered);
};
