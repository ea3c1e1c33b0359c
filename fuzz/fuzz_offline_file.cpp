// The offline order file reader over arbitrary bytes. What it reads must
// write back to a document that reads back to the same document.
#include "NSDeskClass.h"
#include "OfflineOrderFile.h"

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
    return 0;
}
