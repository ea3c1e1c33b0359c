// A skin description from the skin folder, as deciphered: any bytes give a
// description (maybe unparsed and empty), its forms in number order with
// each number once, every number within what the screens can use, and the
// value syntaxes never fail.
#include "SkinDescription.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkRect(const QRectF& r) {
    for (double v : {r.x(), r.y(), r.width(), r.height()})
        check(std::isfinite(v) && std::fabs(v) <= 2 * SkinDescription::kMaxCoordinate);
}

void checkColor(const std::optional<SkinDescription::Color>& c) {
    if (!c) return;
    for (float v : {c->red, c->green, c->blue})
        check(std::isfinite(v) && std::fabs(v) <= SkinDescription::kMaxColorValue);
}

void checkSize(double size) { check(std::isfinite(size) && std::fabs(size) <= 2 * SkinDescription::kMaxFontSize); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SkinDescription d = SkinDescription::fromDeciphered(bytes);
    check(d.parsed || d.forms.isEmpty());
    check(std::isfinite(d.screensaverTime) && std::fabs(d.screensaverTime) <= SkinDescription::kMaxIdleTime + 1);
    int last = 0;
    for (const SkinDescription::Form& f : d.forms) {
        check(f.number > last);
        last = f.number;
        check(f.noState || f.tiles.isEmpty());
        for (const SkinDescription::Tile& t : f.tiles) {
            for (const QRectF& r : {t.locationI, t.locationN, t.locationP, t.locationS}) checkRect(r);
            checkSize(t.sizeN);
            checkSize(t.sizeP);
            checkColor(t.colorN);
            checkColor(t.colorP);
        }
        for (const SkinDescription::Button& b : f.buttons) {
            checkRect(b.rect);
            checkSize(b.textSize);
            checkColor(b.textColor);
        }
    }
    const QString text = QString::fromUtf8(bytes);
    checkRect(SkinDescription::rect(text));
    checkColor(SkinDescription::color(text));
    checkSize(SkinDescription::labelSize(text));
    checkSize(SkinDescription::captionSize(text));
    return 0;
}
