// The offline order file reader, and the reader of the file of unfinished
// reservation imports beside it, over arbitrary bytes. What they read must
// write back to a document that reads back to the same document.
#include "NSDeskClass.h"
#include "OfflineOrderFile.h"
#include "ReservationImports.h"

#include <cstdint>
#include <cstdlib>

using OfflineOrderFile::Kind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const Kind kind : {Kind::OfflineTables, Kind::TableOrder}) {
        const QList<DeskPtr> desks = OfflineOrderFile::read(bytes, kind);
        const QByteArray once = OfflineOrderFile::write(desks, kind);
        const QByteArray twice = OfflineOrderFile::write(OfflineOrderFile::read(once, kind), kind);
        if (once != twice) std::abort();
    }
    NSDeskClass desk;
    desk.m_strDeskID = QStringLiteral("12");
    OfflineOrderFile::readInto(bytes, desk);
    const QByteArray imports = ReservationImports::write(ReservationImports::read(bytes));
    if (ReservationImports::write(ReservationImports::read(imports)) != imports) std::abort();
    return 0;
}
