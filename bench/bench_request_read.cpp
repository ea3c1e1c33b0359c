// The server's reading of an order request as a tablet writes it (envelope,
// parameters, every line's attributes, the walk of its children that its
// fingerprint takes), through its own tree against through libxml2's tree
// and serialiser (the road of every request not written as tablets write
// it), in turns: "vs_libxml2" is the time of the one over the other's.
// Each call frees what it read, as a request does when answered.
#include "Orders.h"
#include "RequestTree.h"
#include "Turns.h"

#include <libxml/tree.h>

#include <cstdint>
#include <string>

namespace {

QByteArray orderOf(int lines) {
    QList<OrderLine> rows;
    for (int i = 0; i < lines; ++i) {
        OrderLine l(QString::number(i + 1), QStringLiteral("601"), QStringLiteral("1"));
        l.taste(QStringLiteral("1,2"), QStringLiteral("少辣"));
        rows << l;
    }
    WireRequest r = addDishRequest(QStringLiteral("bench"), QStringLiteral("B000"), QStringLiteral("1"),
                                   QStringLiteral("1001"), rows, 2, true);
    r.set("request", QStringLiteral("7"));
    r.set("session", QString(64, u'f'));
    return r.bytes();
}

const char* const kLineAttrs[] = {"uid", "gds", "qty", "Set", "AddOn", "Exp", "chucfs", "price", "tasteid", "taste",
                                  "dishremark", "danw"};
const char* const kParams[] = {"session", "request", "deskid", "consumeid", "waiterid", "rens"};

// What the handlers read of it, summed so nothing is left unread.
template <typename Node>
qsizetype readAll(const Node* root, const Node* data) {
    qsizetype n = Xml::attr(root, "UID").size() + Xml::attr(root, "cmd").size() + Xml::attr(root, "dnt").size();
    for (const char* p : kParams) n += Xml::childText(data, p).size();
    for (const Node* row : Xml::children(Xml::child(data, "detail"), "row"))
        for (const char* a : kLineAttrs) n += Xml::attr(row, a).size() + Xml::hasAttr(row, a);
    return n;
}

qsizetype readByLibxml2(const QByteArray& bytes) {
    const Xml::Doc doc = XMLDocument(bytes, XML_PARSE_COMPACT);
    const xmlNode* root = Xml::root(doc);
    return readAll(root, Xml::child(root, "data"));
}

qsizetype readByTree(const QByteArray& bytes) {
    Xml::ReadTree tree;
    tree.read(bytes);
    const Xml::ReadNode* root = tree.root();
    return readAll(root, Xml::child(root, "data"));
}

// What the fingerprint reads of an element: names, values and texts in order.
qsizetype walk(const Xml::ReadNode* e) {
    qsizetype n = qsizetype(e->name.size() + e->value.size());
    for (std::uint32_t i = 0; i < e->attrCount; ++i) n += qsizetype(e->attrs[i].name.size() + e->attrs[i].value.size());
    for (const Xml::ReadNode* c = e->first; c; c = c->next) n += walk(c);
    return n;
}

qsizetype viaLibxml2(const QByteArray& bytes) {
    const Xml::Doc doc = XMLDocument(bytes, XML_PARSE_COMPACT);
    const xmlNode* root = Xml::root(doc);
    const xmlNode* data = Xml::child(root, "data");
    qsizetype n = readAll(root, data);
    xmlBufferPtr buf = xmlBufferCreate();
    for (xmlNode* c = data->children; c; c = c->next) {
        xmlBufferEmpty(buf);
        xmlNodeDump(buf, doc.get(), c, 0, 0);
        n += xmlBufferLength(buf);
    }
    xmlBufferFree(buf);
    return n;
}

qsizetype viaReadTree(const QByteArray& bytes) {
    Xml::ReadTree tree;
    tree.read(bytes);
    const Xml::ReadNode* root = tree.root();
    const Xml::ReadNode* data = Xml::child(root, "data");
    qsizetype n = readAll(root, data);
    for (const Xml::ReadNode* c = data->first; c; c = c->next) n += walk(c);
    return n;
}

void BM_ReadOrder(benchmark::State& st) {
    const QByteArray bytes = orderOf(int(st.range(0)));
    if (readByLibxml2(bytes) != readByTree(bytes)) {
        st.SkipWithError("the two readings differ");
        return;
    }
    Turns::Rounds r;
    for (auto _ : st) {
        r = Turns::inTurns(9, 2000, [&] { return viaReadTree(bytes); }, [&] { return viaLibxml2(bytes); });
        st.SetIterationTime(Turns::median(r.subject) * 2000);
    }
    Turns::report(st, r, "vs_libxml2");
    st.counters["bytes"] = double(bytes.size());
}

} // namespace

BENCHMARK(BM_ReadOrder)->ArgName("lines")->Arg(1)->Arg(20)->UseManualTime()->Iterations(1);

BENCHMARK_MAIN();
