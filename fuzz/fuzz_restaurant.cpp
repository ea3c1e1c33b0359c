// The restaurant server's request handling over arbitrary input: the first
// byte picks a command, the rest becomes the content of its <data> element
// in an otherwise well-formed request (so the handlers see hostile values),
// and every 16th input is taken as raw request bytes instead. Each request is
// also read into the server's own tree, which must be libxml2's.
#include "Dispatcher.h"
#include "NSEncDec.h"
#include "RequestTreeCompare.h"
#include "Sessions.h"
#include "Store.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char* const kCommands[] = {
    "login", "query", "treedata", "getfile", "deskstate", "opendesk", "setdeskpeoples", "changedesk", "cleardesk",
    "deskunion", "deskdetail", "updatemenu", "adddish", "deldish", "modifyqty", "hasten", "rebatedish", "rebatexiaof",
    "print", "printalldish", "call", "yudquery", "yudinfo", "yudinfo2", "yudopen", "yudopen2", "htmcx", "nosuch",
};

// The fuzzing tablet's session of waiter 1001, which every request but the
// raw ones carries first in its data, so changes reach their handlers.
const QByteArray kToken(64, 'f');

QByteArray requestOf(const char* command, const QByteArray& data) {
    const QByteArray cmd = NSEncDec::encodeBase64(NSEncDec().Decrypt(QByteArray(command), "null"));
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin UID=\"null\" dev=\"tavqen\" cmd=\"" + cmd +
           "\" seq=\"0\" dnt=\"1\"><data><session>" + kToken + "</session>" + data + "</data></quorvin>\n";
}

struct Server {
    QTemporaryDir dir;
    ServerConfig config;
    std::unique_ptr<StorePool> pool;
    std::unique_ptr<Dispatcher> dispatcher;
    Server() {
        config.dbPath = dir.path() + QStringLiteral("/fuzz.db");
        config.durable = false;
        pool = std::make_unique<StorePool>(config.dbPath, false, 2);
        QString error;
        if (!pool->init(true, &error)) qFatal("%s", qPrintable(error));
        // The fuzzing tablet is logged in, so changes reach their handlers:
        // its session is used "in the future" and never ends while it runs.
        {
            StorePool::Lease db = pool->acquire();
            db->exec("INSERT INTO staff_session (terminal, staff_id, since) VALUES ('null', '1001', '');"
                     "UPDATE desk SET bill_id = NULL;");
            Stmt s = db->prepare("INSERT INTO session (token_hash, terminal, staff_id, address, since, last_used) "
                                 "VALUES (?, 'null', '1001', 'fuzz', '', 4102444800)");
            s.bind(1, Sessions::hashOf(QString::fromLatin1(kToken))).run();
        }
        dispatcher = std::make_unique<Dispatcher>(*pool, config);
        // Table A01 is open with lines 1..6, so the seeds' returns, gifts,
        // quantity changes and kitchen calls name lines that exist: 1 a plain
        // dish of two, 2 a set with its members 3 and 4, 5 a weighed dish, 6 a
        // whole duck.
        (void)dispatcher->handle(requestOf("opendesk", "<type>1</type><desk><deskid>A01</deskid><rens>4</rens>"
                                                       "<waiterid>1001</waiterid></desk>"),
                                 QStringLiteral("fuzz"));
        // An order names the bill it is for.
        QByteArray bill;
        {
            StorePool::Lease db = pool->acquire();
            Stmt opened = db->prepare("SELECT bill_id FROM desk WHERE id = 'A01'");
            if (opened.step()) bill = opened.text(0).toUtf8();
        }
        (void)dispatcher->handle(
            requestOf("adddish", "<deskid>A01</deskid><rens>4</rens><waiterid>1001</waiterid><consumeid>" + bill +
                                     "</consumeid><detail>"
                                 "<row uid=\"1\" gds=\"101\" qty=\"2\" price=\"-1\"/>"
                                 "<row Set=\"1\" Exp=\"1\" uid=\"2\" gds=\"801\" qty=\"1\" price=\"88\"/>"
                                 "<row Exp=\"1\" uid=\"3\" gds=\"101\" qty=\"1\" price=\"0\"/>"
                                 "<row Exp=\"1\" uid=\"4\" gds=\"301\" qty=\"1\" price=\"0\"/>"
                                 "<row uid=\"5\" gds=\"203\" qty=\"1.5\" VarQty=\"1\" qty2=\"12\" price=\"-1\"/>"
                                 "<row uid=\"6\" gds=\"102\" qty=\"1\" price=\"-1\"/></detail>"),
            QStringLiteral("fuzz"));
        StorePool::Lease db = pool->acquire();
        Stmt lines = db->prepare("SELECT group_concat(id) FROM (SELECT l.id FROM line l JOIN desk d "
                                 "ON d.bill_id = l.bill_id WHERE d.id = 'A01' ORDER BY l.id)");
        if (!lines.step() || lines.text(0) != QLatin1String("1,2,3,4,5,6"))
            qFatal("table A01 did not open with lines 1..6");
    }
};

Server& theServer() {
    static Server server;
    return server;
}

} // namespace

// Made before the first input: seeding the demo restaurant is no input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    theServer();
    return 0;
}

namespace {

void sameTreeAsLibxml2(const QByteArray& request) {
    const std::string d = requesttree::differences(request);
    if (d.empty()) return;
    std::fprintf(stderr, "the request's tree differs from libxml2's: %s\n", d.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Server& server = theServer();
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] % 16 == 15) {
        sameTreeAsLibxml2(rest);
        (void)server.dispatcher->handle(rest, QStringLiteral("fuzz"));
        return 0;
    }
    const char* command = kCommands[data[0] % (sizeof kCommands / sizeof *kCommands)];
    const QByteArray request = requestOf(command, rest);
    sameTreeAsLibxml2(request);
    (void)server.dispatcher->handle(request, QStringLiteral("fuzz"));
    return 0;
}
