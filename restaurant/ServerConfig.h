#pragma once
// Settings of one server process (command line), as opposed to the
// restaurant's own settings in the store's "setting" table.

#include <QString>

// What one request document may hold, counted on its bytes before it is
// parsed: the parser's cost grows with the square of an element's attributes.
// The tablets' largest request (500 order lines) holds about 8,000
// attributes, 16 on one element, 5 levels deep.
struct DocumentLimits {
    int maxAttributes = 20000; // in the whole request
    int maxAttributesPerElement = 64;
    int maxDepth = 16; // elements within elements
    // Elements in all: with the attributes they bound what the parsed
    // document takes in memory (about 500 for 500 order lines).
    int maxElements = 20000;
};

// How failed logins hold back the next tries (LoginThrottle). A tablet is
// its identifier at the address it sends from.
struct LoginLimits {
    int failures = 5;           // free failures of one waiter on one tablet
    int failuresPerTablet = 10; // of one tablet, whichever waiters
    int failuresPerWaiter = 20; // of one waiter from one address, under identifiers it never logged in under
    int delayMs = 1000;         // the first delay, doubled with every further failure
    int longestDelayMs = 300000;
    int forgetAfterMs = 15 * 60 * 1000; // a count without a failure this long is forgotten
    // Counts kept at most of each kind (about 100 bytes each).
    int maxCounts = 100000;
    // Password checks at once outside the house's pool (0: half the
    // processors); the house's have as many as there are processors.
    int checksAtOnce = 0;
};

struct ServerConfig {
    QString address = QStringLiteral("0.0.0.0");
    int port = 7992;               // 0: any free port (tests)
    QString dbPath;
    bool seedDemo = true;          // fill a new database with the demo restaurant
    bool durable = true;           // fsync every commit
    // A started request must be complete within this, and each piece of a
    // reply taken by the client: a tablet writes its request at once.
    int requestTimeoutMs = 10000;
    int idleTimeoutMs = 4 * 3600 * 1000; // an idle kept-open connection is closed after this
    int firstByteTimeoutMs = 60000;      // a new connection must start its request within this
    // Connections served at once, and from one address. When either is
    // reached, the connection idle longest (of that address) makes room; a
    // connection refused all the same is told so in a reply.
    int maxConnections = 512;
    int maxConnectionsPerPeer = 32;
    int poolSize = 16;             // database connections shared by the connection threads
    qsizetype maxRequestBytes = 1 << 20;
    DocumentLimits document;
    LoginLimits login;
    // A session ends when its waiter has made no change for this long.
    int sessionIdleSeconds = 12 * 3600;
    bool verbose = false;          // log every request
};
