// A skin description from the skin folder, as deciphered: any bytes give a
// description (maybe unparsed and empty), its forms in number order with
// each number once, and the value syntaxes never fail.
#include "SkinDescription.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SkinDescription d = SkinDescription::fromDeciphered(bytes);
    if (!d.parsed && !d.forms.isEmpty()) std::abort();
    int last = 0;
    for (const SkinDescription::Form& f : d.forms) {
        if (f.number <= last) std::abort();
        last = f.number;
        if (!f.noState && !f.tiles.isEmpty()) std::abort();
    }
    const QString text = QString::fromUtf8(bytes);
    SkinDescription::rect(text);
    SkinDescription::color(text);
    return 0;
}
