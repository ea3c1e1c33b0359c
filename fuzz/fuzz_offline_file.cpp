// The offline order file reader, and the reader of the file of unfinished
// reservation imports beside it, over arbitrary bytes. What they read must
// write back to a document that reads back to the same document. The order
// files are read as a stream, without a tree: what the stream gives must be
// what a tree of the same bytes holds.
#include "NSDeskClass.h"
#include "OfflineFileTree.h"
#include "OfflineOrderFile.h"
#include "ReservationImports.h"

#include <cstdint>
#include <cstdlib>

using OfflineOrderFile::Kind;

using offlinetree::plainFromTree;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> plain = plainFromTree(bytes);
    for (const Kind kind : {Kind::OfflineTables, Kind::TableOrder}) {
        const QList<DeskPtr> desks = OfflineOrderFile::read(bytes, kind);
        const QByteArray once = OfflineOrderFile::write(desks, kind);
        const QByteArray twice = OfflineOrderFile::write(OfflineOrderFile::read(once, kind), kind);
        if (once != twice) std::abort();
        if (!plain ? !desks.isEmpty()
                   : once != OfflineOrderFile::write(OfflineOrderFile::read(*plain, kind), kind))
            std::abort();
    }
    NSDeskClass desk;
    desk.m_strDeskID = QStringLiteral("12");
    OfflineOrderFile::readInto(bytes, desk);
    const QByteArray imports = ReservationImports::write(ReservationImports::read(bytes));
    if (ReservationImports::write(ReservationImports::read(imports)) != imports) std::abort();
    return 0;
}
