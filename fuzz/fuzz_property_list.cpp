// A version map read from a damaged or foreign file: any bytes give a
// dictionary (maybe empty), and what is read writes back to the same dictionary.
#include "PropertyList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PropertyList::Dict dict = PropertyList::parseDict(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (PropertyList::parseDict(PropertyList::dictDocument(dict)) != dict) std::abort();
    return 0;
}
