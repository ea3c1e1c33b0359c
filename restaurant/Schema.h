#pragma once
// The store's schema. kCreate is schema 1 (user_version 1) as first shipped;
// every change since is an upgrade below, so a new file and an old one reach
// the same schema the same way. Upgrades are only ever appended.
// docs/protocol-and-server.md describes each table for restaurants that load
// their own data with the sqlite3 shell.

#include <span>

namespace Schema {

inline constexpr const char* kCreate = R"SQL(
CREATE TABLE setting (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE staff (
    id            TEXT PRIMARY KEY,
    name          TEXT NOT NULL,
    description   TEXT NOT NULL DEFAULT '',
    password_hash TEXT,
    active        INTEGER NOT NULL DEFAULT 1,
    sort          INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE staff_session (
    terminal TEXT NOT NULL,
    staff_id TEXT NOT NULL REFERENCES staff(id) ON DELETE CASCADE,
    since    TEXT NOT NULL,
    PRIMARY KEY (terminal, staff_id)
) WITHOUT ROWID;
CREATE TABLE menu (
    id   TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    sort INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE category (
    id          TEXT PRIMARY KEY,
    name        TEXT NOT NULL,
    parent_id   TEXT NOT NULL,
    sort        INTEGER NOT NULL DEFAULT 0,
    description TEXT
);
CREATE TABLE dish (
    id            TEXT PRIMARY KEY,
    code          TEXT NOT NULL DEFAULT '',
    quick_code    TEXT NOT NULL DEFAULT '',
    name          TEXT NOT NULL,
    size          TEXT NOT NULL DEFAULT '',
    unit          TEXT NOT NULL DEFAULT '份',
    price         TEXT NOT NULL DEFAULT '0',
    category_id   TEXT NOT NULL REFERENCES category(id),
    market_price  INTEGER NOT NULL DEFAULT 0,
    multi_method  INTEGER NOT NULL DEFAULT 1,
    methods       TEXT NOT NULL DEFAULT '',
    flags         INTEGER NOT NULL DEFAULT 0,
    method_prices TEXT NOT NULL DEFAULT '',
    cost          TEXT NOT NULL DEFAULT '',
    margin        TEXT NOT NULL DEFAULT '',
    name2         TEXT NOT NULL DEFAULT '',
    name3         TEXT NOT NULL DEFAULT '',
    description   TEXT,
    sort          INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE menu_dish (
    menu_id TEXT NOT NULL REFERENCES menu(id) ON DELETE CASCADE,
    dish_id TEXT NOT NULL REFERENCES dish(id) ON DELETE CASCADE,
    PRIMARY KEY (menu_id, dish_id)
) WITHOUT ROWID;
CREATE TABLE dish_unit (
    id      INTEGER PRIMARY KEY,
    dish_id TEXT NOT NULL REFERENCES dish(id) ON DELETE CASCADE,
    name    TEXT NOT NULL,
    price   TEXT NOT NULL
);
CREATE TABLE taste (
    id        TEXT PRIMARY KEY,
    text      TEXT NOT NULL,
    is_method INTEGER NOT NULL DEFAULT 0,
    group_id  TEXT,
    sort      INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE set_group (
    id         INTEGER PRIMARY KEY,
    set_id     TEXT NOT NULL REFERENCES dish(id) ON DELETE CASCADE,
    components TEXT NOT NULL,
    count      TEXT NOT NULL,
    kind       TEXT NOT NULL DEFAULT '',
    extra      TEXT NOT NULL DEFAULT '',
    title      TEXT,
    sort       INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE reason (
    id   TEXT PRIMARY KEY,
    text TEXT NOT NULL,
    type TEXT NOT NULL DEFAULT '',
    sort INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE room (
    id   TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    sort INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE bill (
    id              INTEGER PRIMARY KEY,
    desk_id         TEXT NOT NULL,
    guests          INTEGER NOT NULL DEFAULT 0,
    waiter_id       TEXT NOT NULL DEFAULT '',
    waiter_note     TEXT NOT NULL DEFAULT '',
    remark          TEXT NOT NULL DEFAULT '',
    status          TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'cleared', 'joined')),
    opened_at       TEXT NOT NULL,
    opened_by       TEXT NOT NULL DEFAULT '',
    closed_at       TEXT,
    joined_into     INTEGER REFERENCES bill(id),
    discount_id     TEXT,
    discount_amount REAL NOT NULL DEFAULT 0,
    reservation_id  TEXT
);
CREATE TABLE desk (
    id         TEXT PRIMARY KEY,
    name       TEXT NOT NULL,
    room_id    TEXT NOT NULL REFERENCES room(id),
    max_guests INTEGER NOT NULL DEFAULT 4,
    sort       INTEGER NOT NULL DEFAULT 0,
    bill_id    INTEGER REFERENCES bill(id)
);
CREATE TABLE terminal (
    uid       TEXT PRIMARY KEY,
    desk_id   TEXT REFERENCES desk(id),
    staff_id  TEXT REFERENCES staff(id),
    lock_desk INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE desk_state (
    code  TEXT PRIMARY KEY,
    name  TEXT NOT NULL,
    color TEXT NOT NULL DEFAULT ''
);
CREATE TABLE discount (
    id   TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    rate INTEGER NOT NULL CHECK (rate BETWEEN 0 AND 100),
    sort INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE sellout (
    dish_id   TEXT PRIMARY KEY REFERENCES dish(id) ON DELETE CASCADE,
    remaining REAL NOT NULL,
    reason    TEXT NOT NULL DEFAULT ''
);
CREATE TABLE dish_list (
    list    TEXT NOT NULL CHECK (list IN ('Dailynew', 'Recommend')),
    dish_id TEXT NOT NULL REFERENCES dish(id) ON DELETE CASCADE,
    sort    INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (list, dish_id)
) WITHOUT ROWID;
CREATE TABLE report (
    id      TEXT PRIMARY KEY,
    title   TEXT NOT NULL,
    prompt1 TEXT NOT NULL DEFAULT '',
    prompt2 TEXT NOT NULL DEFAULT '',
    sort    INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE file (
    id      INTEGER PRIMARY KEY,
    kind    TEXT NOT NULL CHECK (kind IN ('skin', 'media', 'picture')),
    name    TEXT NOT NULL,
    version INTEGER NOT NULL DEFAULT 1,
    data    BLOB NOT NULL,
    UNIQUE (kind, name)
);
CREATE TABLE line (
    id          INTEGER PRIMARY KEY,
    bill_id     INTEGER NOT NULL REFERENCES bill(id),
    dish_id     TEXT NOT NULL,
    head_id     INTEGER REFERENCES line(id),
    is_set      INTEGER NOT NULL DEFAULT 0,
    is_member   INTEGER NOT NULL DEFAULT 0,
    is_addon    INTEGER NOT NULL DEFAULT 0,
    qty         REAL NOT NULL,
    ordered_qty REAL NOT NULL,
    qty2        REAL NOT NULL DEFAULT 0,
    var_qty     INTEGER NOT NULL DEFAULT 0,
    tastes      TEXT NOT NULL DEFAULT '',
    taste_text  TEXT NOT NULL DEFAULT '',
    remark      TEXT NOT NULL DEFAULT '',
    serve_type  INTEGER NOT NULL DEFAULT 0,
    price       TEXT NOT NULL,
    unit        TEXT NOT NULL DEFAULT '',
    add_amount  REAL NOT NULL DEFAULT 0,
    state       INTEGER NOT NULL DEFAULT 1,
    ordered_at  TEXT NOT NULL,
    waiter_id   TEXT NOT NULL DEFAULT '',
    entered_by  TEXT NOT NULL DEFAULT '',
    terminal    TEXT NOT NULL DEFAULT '',
    uid         TEXT NOT NULL DEFAULT '',
    uid_num     INTEGER
);
CREATE INDEX line_bill ON line(bill_id);
CREATE INDEX line_user_uid ON line(entered_by, uid_num);
CREATE UNIQUE INDEX line_once ON line(entered_by, terminal, uid_num, dish_id) WHERE uid_num IS NOT NULL;
CREATE TABLE line_return (
    id        INTEGER PRIMARY KEY,
    line_id   INTEGER NOT NULL REFERENCES line(id),
    qty       REAL NOT NULL,
    reason    TEXT NOT NULL DEFAULT '',
    waiter_id TEXT NOT NULL DEFAULT '',
    terminal  TEXT NOT NULL DEFAULT '',
    uid       TEXT NOT NULL DEFAULT '',
    uid_num   INTEGER,
    at        TEXT NOT NULL
);
CREATE INDEX line_return_user_uid ON line_return(waiter_id, uid_num);
CREATE UNIQUE INDEX line_return_once ON line_return(waiter_id, terminal, uid_num, line_id) WHERE uid_num IS NOT NULL;
CREATE TABLE line_event (
    id        INTEGER PRIMARY KEY,
    line_id   INTEGER REFERENCES line(id),
    bill_id   INTEGER,
    kind      TEXT NOT NULL,
    code      TEXT NOT NULL DEFAULT '',
    message   TEXT NOT NULL DEFAULT '',
    qty       REAL,
    waiter_id TEXT NOT NULL DEFAULT '',
    terminal  TEXT NOT NULL DEFAULT '',
    at        TEXT NOT NULL
);
CREATE TABLE print_job (
    id        INTEGER PRIMARY KEY,
    bill_id   INTEGER NOT NULL REFERENCES bill(id),
    desk_id   TEXT NOT NULL,
    kind      TEXT NOT NULL CHECK (kind IN ('statement', 'guest')),
    text      TEXT NOT NULL,
    waiter_id TEXT NOT NULL DEFAULT '',
    terminal  TEXT NOT NULL DEFAULT '',
    at        TEXT NOT NULL
);
CREATE TABLE waiter_call (
    id          INTEGER PRIMARY KEY,
    desk_id     TEXT NOT NULL DEFAULT '',
    bill_id     INTEGER,
    waiter_id   TEXT NOT NULL DEFAULT '',
    terminal    TEXT NOT NULL DEFAULT '',
    at          TEXT NOT NULL,
    answered_at TEXT
);
CREATE TABLE reservation (
    id        TEXT PRIMARY KEY,
    company   TEXT NOT NULL DEFAULT '',
    guest     TEXT NOT NULL DEFAULT '',
    phone     TEXT NOT NULL DEFAULT '',
    booked_at TEXT NOT NULL,
    dining_at TEXT NOT NULL,
    guests    INTEGER NOT NULL DEFAULT 0,
    amount    TEXT NOT NULL DEFAULT '',
    remark    TEXT NOT NULL DEFAULT '',
    status    TEXT NOT NULL DEFAULT 'booked' CHECK (status IN ('booked', 'arrived', 'cancelled')),
    bill_id   INTEGER REFERENCES bill(id)
);
CREATE TABLE reservation_desk (
    reservation_id TEXT NOT NULL REFERENCES reservation(id) ON DELETE CASCADE,
    desk_id        TEXT NOT NULL REFERENCES desk(id),
    guests         INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (reservation_id, desk_id)
) WITHOUT ROWID;
CREATE TABLE reservation_dish (
    id             INTEGER PRIMARY KEY,
    reservation_id TEXT NOT NULL REFERENCES reservation(id) ON DELETE CASCADE,
    seq            INTEGER NOT NULL,
    dish_id        TEXT NOT NULL REFERENCES dish(id),
    qty            REAL NOT NULL,
    tastes         TEXT NOT NULL DEFAULT '',
    serve_type     INTEGER NOT NULL DEFAULT 0,
    var_qty        INTEGER NOT NULL DEFAULT 0,
    is_set         INTEGER NOT NULL DEFAULT 0,
    parent_seq     INTEGER,
    UNIQUE (reservation_id, seq)
);
CREATE TABLE screen_notice (
    desk_id TEXT PRIMARY KEY,
    screen  TEXT NOT NULL,
    detail  TEXT NOT NULL DEFAULT '',
    peer    TEXT NOT NULL DEFAULT '',
    at      TEXT NOT NULL
);
)SQL";

// Upgrade k takes user_version k + 1 to k + 2.
inline constexpr const char* kUpgrades[] = {
    // 2: the preset user's login secret of each tablet, kept as SHA-256 hex:
    // the one pushed last and the one before (a reply lost on the way leaves
    // the tablet with that).
    "ALTER TABLE terminal ADD COLUMN secret_hash TEXT;"
    "ALTER TABLE terminal ADD COLUMN previous_secret_hash TEXT;",
    // 3: the tablet that took a reservation in: an import asked again is a
    // repeat only from it, any other tablet would add the dishes again.
    "ALTER TABLE reservation ADD COLUMN arrived_by TEXT;",
    // 4: the address a waiter last logged in from on each tablet: the tablet
    // is its identifier at that address (the identifier travels in clear).
    "ALTER TABLE staff_session ADD COLUMN address TEXT NOT NULL DEFAULT '';",
    // 5: the sessions a login opens. A change needs one: its token goes with
    // the request, and only the token's SHA-256 is kept. Several per waiter
    // and tablet, so a login whose reply was lost leaves the earlier one
    // working. `last_used` is in seconds since the epoch (the login, or the
    // last change); `house` marks one opened with a staff password.
    "CREATE TABLE session ("
    "  token_hash TEXT PRIMARY KEY,"
    "  terminal   TEXT NOT NULL,"
    "  staff_id   TEXT NOT NULL REFERENCES staff(id) ON DELETE CASCADE,"
    "  address    TEXT NOT NULL,"
    "  since      TEXT NOT NULL,"
    "  last_used  INTEGER NOT NULL,"
    "  house      INTEGER NOT NULL DEFAULT 0"
    ") WITHOUT ROWID;"
    "CREATE INDEX session_owner ON session (terminal, staff_id, last_used);"
    "CREATE INDEX session_age ON session (last_used);",
    // 6: the answer to each changing request that carries an identity
    // (RequestOutcomes): a repeat gets it again.
    "CREATE TABLE request_outcome ("
    " terminal TEXT NOT NULL, number INTEGER NOT NULL, command TEXT NOT NULL, fingerprint TEXT NOT NULL,"
    " reply BLOB NOT NULL, refused INTEGER NOT NULL DEFAULT 0, stored_at TEXT NOT NULL,"
    " PRIMARY KEY (terminal, number));"
    "CREATE INDEX request_outcome_by_time ON request_outcome (stored_at);",
    // 7: the session that stored each line, and the line number its login
    // handed out: a line number is a repeat only of a line this session
    // stored, or one stored before its login (Repeats). Two devices under one
    // tablet identifier never take each other's line for their own.
    "ALTER TABLE line ADD COLUMN session TEXT;"
    "ALTER TABLE session ADD COLUMN next_line INTEGER NOT NULL DEFAULT 0;",
    // 8: the discount each print charged: a print panel's undo keeps a
    // discount printed since the panel opened (rebatexiaof's "sinceprint").
    "ALTER TABLE print_job ADD COLUMN discount_id TEXT;"
    "ALTER TABLE print_job ADD COLUMN discount_amount REAL;",
    // 9: what a return and a gift took off the bill, to the cent ("" for one
    // booked before it was kept), so the reports add up to the stored lines.
    "ALTER TABLE line_return ADD COLUMN amount TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE line_event ADD COLUMN amount TEXT NOT NULL DEFAULT '';",
    // 10: every clear of a table, for the service record: the bill it took
    // off the table, what that bill came to then, who cleared it from which
    // tablet, and whether the bill closed (a joined bill stays open on its
    // other tables).
    "CREATE TABLE desk_clear ("
    "  id          INTEGER PRIMARY KEY,"
    "  desk_id     TEXT NOT NULL,"
    "  bill_id     INTEGER NOT NULL REFERENCES bill(id),"
    "  total       TEXT NOT NULL,"
    "  payable     TEXT NOT NULL,"
    "  bill_closed INTEGER NOT NULL,"
    "  waiter_id   TEXT NOT NULL DEFAULT '',"
    "  terminal    TEXT NOT NULL DEFAULT '',"
    "  at          TEXT NOT NULL"
    ");"
    "CREATE INDEX desk_clear_at ON desk_clear (at);",
    // 11: the session that booked each return: a return number is a repeat
    // only of a return this session booked, or one booked before its login,
    // as a line number is (Repeats::returnedBefore).
    "ALTER TABLE line_return ADD COLUMN session TEXT;",
    // 12: the sessions one tablet held for a waiter, each login naming the
    // one before, are one chain (its first session's hash, which a line or
    // return stores as its `session`), and the line number below which a
    // stored line may be that tablet's from before the chain's first login.
    "ALTER TABLE session ADD COLUMN chain TEXT;"
    "ALTER TABLE session ADD COLUMN boundary INTEGER;",
};

inline std::span<const char* const> upgrades() { return kUpgrades; }

// The sold-out list's version, moved on by every change of the list, by any
// connection or program, within the change's own transaction: a table read
// answers the list it kept while the version stays (Bills::writeSellout).
// Made at every start, as a file of any schema may lack it.
inline constexpr const char* kSelloutVersion =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS sellout_version (id INTEGER PRIMARY KEY CHECK (id = 1), n INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO sellout_version (id, n) VALUES (1, 0);"
    "CREATE TRIGGER IF NOT EXISTS sellout_added AFTER INSERT ON sellout "
    "BEGIN UPDATE sellout_version SET n = n + 1 WHERE id = 1; END;"
    "CREATE TRIGGER IF NOT EXISTS sellout_changed AFTER UPDATE ON sellout "
    "BEGIN UPDATE sellout_version SET n = n + 1 WHERE id = 1; END;"
    "CREATE TRIGGER IF NOT EXISTS sellout_removed AFTER DELETE ON sellout "
    "BEGIN UPDATE sellout_version SET n = n + 1 WHERE id = 1; END;"
    "COMMIT;";
// The triggers above, by name: a list kept by the version is trusted only
// while all three are there.
inline constexpr const char* kSelloutTriggers[] = {"sellout_added", "sellout_changed", "sellout_removed"};
// The schema this server writes.
inline constexpr int kVersion = 1 + int(std::size(kUpgrades));

} // namespace Schema
