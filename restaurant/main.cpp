// restaurant-server: the restaurant's ordering server for the tablets.
#include "GroupCommit.h"
#include "Log.h"
#include "Password.h"
#include "RestaurantServer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads the command line into one ServerConfig and then either stores a new password for a staff
// member or runs the server until SIGINT or SIGTERM. The options are all read before any work
// starts, so a bad one ends the program with status 2 before the database is touched; failures of
// the store or of the server's start give 1. The password path opens the store itself and never
// starts a server. The server path blocks the stop signals first, starts the server, and leaves
// the main thread waiting for one of them. The defaults quoted in the usage text are plain text,
// kept apart from the initial values in ServerConfig, so a changed default has to be changed in
// both.
const char* kUsage =
    "Usage: restaurant-server [options]\n"
    "\n"
    "Serves the ordering tablets over TCP and receives their screen notices over UDP\n"
    "on the same port. A new database is filled with a demo restaurant.\n"
    "\n"
    "  --listen ADDRESS:PORT   address and port to serve (default 0.0.0.0:7992; port 0: any free port)\n"
    "  --db FILE               the SQLite database (default: orvex-restaurant/restaurant.db in the\n"
    "                          user's data folder, $XDG_DATA_HOME or ~/.local/share)\n"
    "  --no-demo               create a new database empty instead of with the demo restaurant\n"
    "  --set-password STAFFID  read a new password for that staff member from standard input,\n"
    "                          store its hash and exit\n"
    "  --request-timeout SEC   time a started request may take to arrive, and each piece of a\n"
    "                          reply to be taken (default 10)\n"
    "  --idle-timeout SEC      time a kept-open connection may stay idle (default 14400)\n"
    "  --max-connections N     connections served at once (default 512)\n"
    "  --max-connections-per-peer N   connections from one address at once (default 32);\n"
    "                          at an address's limit its connection idle longest makes room;\n"
    "                          at the limit of all, a stranger's (of an address without a live\n"
    "                          session a waiter opened with a password): the one idle longest,\n"
    "                          else the one whose request has been arriving longest\n"
    "  --login-failures N      failed logins of a waiter on one tablet (a tablet identifier at\n"
    "                          one address) before each further one holds the next tries back\n"
    "                          (default 5)\n"
    "  --login-failures-tablet N   the same for one tablet, whichever waiters (default 10)\n"
    "  --login-failures-waiter N   the same for one waiter from one address, under identifiers it\n"
    "                          never logged in under there (default 20)\n"
    "  --login-delay SEC       the first such delay, doubled with every further failure (default 1)\n"
    "  --login-delay-max SEC   the longest delay (default 300)\n"
    "  --login-forget SEC      a count of failures without a new one this long is forgotten\n"
    "                          (default 900)\n"
    "  --login-counts N        counts of failures kept at most of each kind: of a tablet, of a\n"
    "                          waiter on one tablet, of a waiter from one address (default\n"
    "                          100000; about 100 bytes a count)\n"
    "  --login-checks N        password checks at once for tries outside the house's pool\n"
    "                          (default: half the processors); one at a time per address\n"
    "  --session-idle SEC      a waiter's session ends after this long without a change\n"
    "                          (default 43200); a login opens a new one\n"
    "  --verbose               log every request\n"
    "  --help                  show this text\n";

// GenericDataLocation has no application name in it, so the program's own folder is added here.
// main creates that folder if it is missing.
QString defaultDbPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + QStringLiteral("/orvex-restaurant/restaurant.db");
}

// Splits at the last colon, so an address may hold colons itself: "::1:7992" gives address "::1"
// and port 7992. A text without a colon (index -1) or with nothing before it (index 0) is refused,
// as is an empty port, which toInt does not accept. config is written only after both parts have
// passed.
bool parseListen(const QString& text, ServerConfig& config) {
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) return false;
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok || port < 0 || port > 65535) return false;
    config.address = text.left(colon);
    config.port = port;
    return true;
}

// Reads one line from standard input, from a terminal or a pipe. The prompt and the switching of
// echo happen only on a terminal, and the prompt goes to stderr, which leaves stdout clean. At end
// of input the result is empty.
std::string readPassword() {
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        std::fprintf(stderr, "New password: ");
        // The change is made on a copy, so that old can put the terminal back exactly as it was.
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        // With echo off the user's Enter did not show, so the line is ended here.
        std::fprintf(stderr, "\n");
    }
    // getline removes the line feed only: input with CRLF line ends, "abc\r\n", would otherwise
    // store a password ending in a carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Returns the exit status for main. The store is opened and set up before the password is asked
// for, so a database that cannot be opened is reported without a prompt.
int setPassword(ServerConfig config, const QString& staffId) {
    StorePool pool(config.dbPath, true, 1);
    QString error;
    if (!pool.init(config.seedDemo, &error)) {
        std::fprintf(stderr, "restaurant-server: %s\n", qPrintable(error));
        return 1;
    }
    const QString hash = Password::hash(QString::fromStdString(readPassword()));
    if (hash.isEmpty()) {
        std::fprintf(stderr, "restaurant-server: cannot hash the password\n");
        return 1;
    }
    try {
        quint64 group = 0;
        {
            WriteTxn txn(pool);
            Stmt s = txn.db().prepare("UPDATE staff SET password_hash = ? WHERE id = ?");
            s.args(hash, staffId).run();
            // An UPDATE that matches no row is no error in SQL; the count of changed rows is what
            // tells an unknown id. This return comes before the commit.
            if (txn.db().changes() != 1) {
                std::fprintf(stderr, "restaurant-server: no staff member %s\n", qPrintable(staffId));
                return 1;
            }
            txn.commit();
            // The group number is carried out of the block, so the transaction object is gone
            // before the wait for its group begins.
            group = txn.group();
        }
        // Success is printed only once the commit's group is reported durable. A false result is
        // thrown as DbError to share the exit of a failed statement.
        if (!pool.writer().awaitDurable(group)) throw DbError("the change was not stored");
    } catch (const DbError& e) {
        std::fprintf(stderr, "restaurant-server: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "Password of %s changed.\n", qPrintable(staffId));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ServerConfig config;
    QString passwordFor;
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // Moves the caller's index on to the value, so the option loop does not read the value as an
    // option.
    auto value = [&](int& i) -> QString {
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "restaurant-server: %s needs a value\n%s", qPrintable(args[i]), kUsage);
            std::exit(2);
        }
        return args[++i];
    };
    // Takes seconds, fractions included, and gives milliseconds: "0.5" becomes 500. The limit of
    // seven days gives 604800000, which still fits an int.
    auto seconds = [&](int& i) {
        bool ok = false;
        const double s = value(i).toDouble(&ok);
        if (!ok || s <= 0 || s > 7 * 24 * 3600) {
            // value() has already moved i to the value, so the option's name is at i - 1.
            std::fprintf(stderr, "restaurant-server: %s needs a number of seconds\n", qPrintable(args[i - 1]));
            std::exit(2);
        }
        return int(s * 1000);
    };
    auto count = [&](int& i) {
        bool ok = false;
        const int n = value(i).toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "restaurant-server: %s needs a number of 1 or more\n",
                         qPrintable(args[i - 1]));
            std::exit(2);
        }
        return n;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Acts at once: options after it are not looked at, while a bad one before it has already
        // ended the program.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == QLatin1String("--listen")) {
            if (!parseListen(value(i), config)) {
                std::fprintf(stderr, "restaurant-server: --listen needs ADDRESS:PORT\n");
                return 2;
            }
        } else if (a == QLatin1String("--db")) {
            config.dbPath = value(i);
        } else if (a == QLatin1String("--no-demo")) {
            config.seedDemo = false;
        } else if (a == QLatin1String("--set-password")) {
            passwordFor = value(i);
        } else if (a == QLatin1String("--request-timeout")) {
            config.requestTimeoutMs = seconds(i);
        } else if (a == QLatin1String("--idle-timeout")) {
            config.idleTimeoutMs = seconds(i);
        } else if (a == QLatin1String("--max-connections")) {
            config.maxConnections = count(i);
        } else if (a == QLatin1String("--max-connections-per-peer")) {
            config.maxConnectionsPerPeer = count(i);
        } else if (a == QLatin1String("--login-failures")) {
            config.login.failures = count(i);
        } else if (a == QLatin1String("--login-failures-tablet")) {
            config.login.failuresPerTablet = count(i);
        } else if (a == QLatin1String("--login-failures-waiter")) {
            config.login.failuresPerWaiter = count(i);
        } else if (a == QLatin1String("--login-delay")) {
            config.login.delayMs = seconds(i);
        } else if (a == QLatin1String("--login-delay-max")) {
            config.login.longestDelayMs = seconds(i);
        } else if (a == QLatin1String("--login-forget")) {
            config.login.forgetAfterMs = seconds(i);
        } else if (a == QLatin1String("--login-counts")) {
            config.login.maxCounts = count(i);
        } else if (a == QLatin1String("--session-idle")) {
            // Read with count, since this setting is held in whole seconds and not in milliseconds
            // like the other times; the seven-day limit does not apply to it.
            config.sessionIdleSeconds = count(i);
        } else if (a == QLatin1String("--login-checks")) {
            config.login.checksAtOnce = count(i);
        } else if (a == QLatin1String("--verbose")) {
            config.verbose = true;
        } else {
            std::fprintf(stderr, "restaurant-server: unknown option %s\n%s", qPrintable(a), kUsage);
            return 2;
        }
    }
    if (config.dbPath.isEmpty()) config.dbPath = defaultDbPath();
    // SQLite creates a missing database file but not the folders above it.
    QDir().mkpath(QFileInfo(config.dbPath).absolutePath());

    // Stands after the loop so that --db and --no-demo take effect on either side of
    // --set-password.
    if (!passwordFor.isEmpty()) return setPassword(config, passwordFor);

    // The signals are taken by this thread alone, with sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Has to come before the server is built: a new thread inherits the mask of the thread that
    // creates it. A thread with these signals unblocked could receive one, and its default action
    // would end the process without server.stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a connection the tablet has closed then fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit reached is a full disk for the store (refused with
    // that reason), not a reason to end the server.
    std::signal(SIGXFSZ, SIG_IGN);

    // Looked up before the start, because afterwards the file exists either way and a new database
    // could not be told from an old one.
    const bool fresh = !QFileInfo::exists(config.dbPath);
    RestaurantServer server(config);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "restaurant-server: %s\n", qPrintable(error));
        return 1;
    }
    if (fresh)
        Log::line(QStringLiteral("created %1%2").arg(config.dbPath, config.seedDemo ? QStringLiteral(" with the demo restaurant")
                                                                                    : QString()));
    // Names server.port() rather than the configured port: with port 0 the system picks the
    // number, and this line is where it can be read.
    std::printf("restaurant-server listening on %s:%d (database %s)\n", qPrintable(config.address), server.port(),
                qPrintable(config.dbPath));
    // Stdout to a pipe or file is buffered in full, so without the flush a script waiting for this
    // line would not see it while the server runs.
    std::fflush(stdout);

    int sig = 0;
    // A stop signal sent during the start stays pending while blocked and is taken here at once,
    // so the server is still stopped in order.
    sigwait(&stopSignals, &sig);
    Log::line(QStringLiteral("stopping"));
    server.stop();
    return 0;
}
