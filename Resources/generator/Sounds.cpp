// The terminal's three sounds as short 16-bit mono PCM WAV files:
// "WELC" (the first screen), "SEND" (an order goes out) and "RENS" (the
// guest-count keypad opens). Small synthesised chimes, each under a second.

#include "Output.h"

#include <QtEndian>
#include <QtMath>
#include <vector>

namespace {

constexpr int kRate = 44100;

struct Note {
    double start; // seconds
    double freq;  // Hz
    double decay; // seconds for the fundamental to fall to 1/e
    double gain;
};

struct Partial {
    double ratio, gain, decayScale;
};

std::vector<double> render(double seconds, const std::vector<Note>& notes, const std::vector<Partial>& partials) {
    std::vector<double> s(size_t(seconds * kRate), 0.0);
    for (const Note& n : notes) {
        const size_t from = size_t(n.start * kRate);
        for (size_t i = from; i < s.size(); ++i) {
            const double t = double(i - from) / kRate;
            const double attack = qMin(1.0, t / 0.004); // no click at the onset
            double v = 0;
            for (const Partial& p : partials)
                v += p.gain * std::exp(-t / (n.decay * p.decayScale)) * std::sin(2 * M_PI * n.freq * p.ratio * t);
            s[i] += n.gain * attack * v;
        }
    }
    // Fade the last 30 ms to silence and bring the peak to -3 dB.
    const size_t fade = size_t(0.03 * kRate);
    for (size_t k = 0; k < fade && k < s.size(); ++k) s[s.size() - 1 - k] *= double(k) / fade;
    double peak = 0;
    for (double v : s) peak = qMax(peak, std::abs(v));
    if (peak > 0)
        for (double& v : s) v *= 0.707 / peak;
    return s;
}

QByteArray wav(const std::vector<double>& samples) {
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray out;
    out.reserve(int(44 + dataBytes));
    auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF", 4);
    u32(36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.append("data", 4);
    u32(dataBytes);
    for (double v : samples) {
        const auto q = qint16(qBound(-32767.0, std::round(v * 32767.0), 32767.0));
        u16(quint16(q));
    }
    return out;
}

// Bell-like partials: a clear fundamental with a soft octave and twelfth.
const std::vector<Partial> kBell = {{1.0, 1.0, 1.0}, {2.0, 0.32, 0.6}, {3.0, 0.12, 0.4}, {4.16, 0.05, 0.3}};
// Wooden-bar partials: the fourth partial of a marimba bar, dying quickly.
const std::vector<Partial> kWood = {{1.0, 1.0, 1.0}, {3.93, 0.25, 0.25}, {9.2, 0.06, 0.12}};

} // namespace

void makeSounds(Output& out) {
    // A rising three-note chime: G5, C6, E6.
    out.add(QStringLiteral("WELC.WAV"),
            wav(render(0.9, {{0.0, 783.99, 0.28, 0.8}, {0.13, 1046.5, 0.28, 0.8}, {0.26, 1318.5, 0.32, 0.9}}, kBell)));
    // Two quick notes, a fifth up: sent.
    out.add(QStringLiteral("SEND.WAV"), wav(render(0.42, {{0.0, 1046.5, 0.09, 0.8}, {0.085, 1568.0, 0.11, 1.0}}, kBell)));
    // A soft wooden tap: the keypad asks for a number.
    out.add(QStringLiteral("RENS.WAV"), wav(render(0.28, {{0.0, 880.0, 0.07, 1.0}}, kWood)));
}
