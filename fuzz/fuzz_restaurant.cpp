// The restaurant server's request handling over arbitrary input: the first
// byte picks a command, the rest becomes the content of its <data> element
// in an otherwise well-formed request (so the handlers see hostile values),
// and every 16th input is taken as raw request bytes instead.
#include "Dispatcher.h"
#include "NSEncDec.h"
#include "Store.h"

#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace {

const char* const kCommands[] = {
    "login", "query", "treedata", "getfile", "deskstate", "opendesk", "setdeskpeoples", "changedesk", "cleardesk",
    "deskunion", "deskdetail", "updatemenu", "adddish", "deldish", "modifyqty", "hasten", "rebatedish", "rebatexiaof",
    "print", "printalldish", "call", "yudquery", "yudinfo", "yudinfo2", "yudopen", "yudopen2", "htmcx", "nosuch",
};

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
        // The fuzzing tablet is logged in, so changes reach their handlers.
        StorePool::Lease db = pool->acquire();
        db->exec("INSERT INTO staff_session (terminal, staff_id, since) VALUES ('null', '1001', '');"
                 "UPDATE desk SET bill_id = NULL;");
        dispatcher = std::make_unique<Dispatcher>(*pool, config);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Server server;
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] % 16 == 15) {
        (void)server.dispatcher->handle(rest, QStringLiteral("fuzz"));
        return 0;
    }
    const char* command = kCommands[data[0] % (sizeof kCommands / sizeof *kCommands)];
    const QByteArray cmd = NSEncDec::encodeBase64(NSEncDec().Decrypt(QByteArray(command), "null"));
    const QByteArray request = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin UID=\"null\" dev=\"tavqen\" cmd=\"" +
                               cmd + "\" seq=\"0\" dnt=\"1\"><data>" + rest + "</data></quorvin>\n";
    (void)server.dispatcher->handle(request, QStringLiteral("fuzz"));
    return 0;
}
