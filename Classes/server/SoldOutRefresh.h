#pragma once
// Brings the restaurant's sold-out list from the server (the "updatemenu"
// request without a table) into the menu database, where SoldOutList reads
// it.
//
// request() runs beside the screens and never holds them: the request goes
// out on a connection of its own on a worker thread, with short time-outs,
// without the busy indicator, a toast or an alert, and its reply replaces the
// list on the main thread. One request is out at a time; asked again
// meanwhile, it sends nothing more. Without a server nothing is shown and the
// last list stays. The screens ask for it when the terminal starts, the menu
// opens and a skinned form opens, and after a send the server refused.
//
// now() is the same request as an exchange the user waits for (the sold-out
// list's buttons, the end of a sync or demo download), with the exchange's
// messages. The table re-reads bring the list too.
//
// Every list counts from when it was asked for (SoldOutList::take): a reply
// overtaken by a list asked for later (a send's re-read, say) changes
// nothing. A menu database built anew keeps the list of the one it replaces.
//
// After every new list the root controller redraws the marks of the screens
// it holds (ScreenHost::soldOutChanged).

class SoldOutRefresh {
public:
    static void request();
    // YES when the list came.
    static bool now();
    // A request() is out (until its reply is taken over on the main thread).
    static bool isRunning();
    // Drops the reply of a request() that is out, without waiting for it: at
    // the end of the process and when the state is reset.
    static void stop();
};
