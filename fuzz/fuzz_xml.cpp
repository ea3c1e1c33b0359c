// XML loading and the protected-value reader over arbitrary bytes; the
// restaurant server's own tree of the bytes must be libxml2's.
#include "NSEncDec.h"
#include "RequestTreeCompare.h"
#include "XMLDocument.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (auto doc = XMLDocument(bytes)) {
        for (xmlNode* n : Xml::children(Xml::root(doc))) (void)Xml::text(n);
        (void)Xml::dump(doc);
    }
    (void)NSEncDec::unprotect(bytes, QStringLiteral("null"));
    if (const std::string d = requesttree::differences(bytes); !d.empty()) {
        std::fprintf(stderr, "the server's tree differs from libxml2's: %s\n", d.c_str());
        std::abort();
    }
    return 0;
}
