#pragma once
// A server of the test's own on a new database with just what the limit and
// login cases need: waiters 1001 and 1002 (password 1234), tables K1 to K4
// and one dish, D1. Each case gives its own small limits.

#include "DbPeek.h"
#include "Password.h"
#include "ServerProcess.h"

inline bool startSmall(ServerProcess& server, const QStringList& args = {}) {
    if (!server.start(QStringList{"--no-demo"} + args)) return false;
    const QString hash = Password::hash(QStringLiteral("1234"));
    dbExec(server.dbPath(),
           QStringLiteral("INSERT INTO staff (id, name, password_hash) VALUES ('1001', 'a', '%1'), "
                          "('1002', 'b', '%1'); INSERT INTO category (id, name, parent_id) VALUES "
                          "('C', 'c', 'C'); INSERT INTO dish (id, name, price, category_id) VALUES "
                          "('D1', 'd', '10', 'C'); INSERT INTO room (id, name) VALUES ('R', 'r'); "
                          "INSERT INTO desk (id, name, room_id) VALUES ('K1', 'K1', 'R'), "
                          "('K2', 'K2', 'R'), ('K3', 'K3', 'R'), ('K4', 'K4', 'R');")
               .arg(hash));
    return true;
}
