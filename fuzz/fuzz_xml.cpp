// XML loading and the protected-value reader over arbitrary bytes.
#include "NSEncDec.h"
#include "XMLDocument.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (auto doc = XMLDocument(bytes)) {
        for (xmlNode* n : Xml::children(Xml::root(doc))) (void)Xml::text(n);
        (void)Xml::dump(doc);
    }
    (void)NSEncDec::unprotect(bytes, QStringLiteral("null"));
    return 0;
}
