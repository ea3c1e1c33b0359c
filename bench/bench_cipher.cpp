// Cipher and Base64 throughput beside a plain memory copy of the same buffer.
#include "NSEncDec.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {
// Since 131 is odd, i * 131 + 7 taken modulo 256 (7, 138, 13, ...) passes through all 256 byte
// values before it repeats.
QByteArray buffer(int64_t n) {
    QByteArray b(qsizetype(n), '\0');
    for (qsizetype i = 0; i < qsizetype(n); ++i) b[i] = char(i * 131 + 7);
    return b;
}

void BM_MemoryCopy(benchmark::State& st) {
    const QByteArray in = buffer(st.range(0));
    QByteArray out(in.size(), '\0');
    for (auto _ : st) {
        std::memcpy(out.data(), in.constData(), size_t(in.size()));
        // Nothing reads the copy, so without this and the clobber below the compiler could drop
        // the memcpy and time an empty loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(st.iterations() * st.range(0));
}

void BM_Encipher(benchmark::State& st) {
    const QByteArray in = buffer(st.range(0));
    NSEncDec e;
    for (auto _ : st) benchmark::DoNotOptimize(e.Decrypt(in, "null"));
    st.SetBytesProcessed(st.iterations() * st.range(0));
}

void BM_Decipher(benchmark::State& st) {
    const QByteArray in = buffer(st.range(0));
    NSEncDec e;
    // Takes the raw pattern as input, not the result of BM_Encipher's call.
    for (auto _ : st) benchmark::DoNotOptimize(e.Encrypt(in, "null"));
    st.SetBytesProcessed(st.iterations() * st.range(0));
}

void BM_Base64Encode(benchmark::State& st) {
    const QByteArray in = buffer(st.range(0));
    for (auto _ : st) benchmark::DoNotOptimize(NSEncDec::encodeBase64(in));
    st.SetBytesProcessed(st.iterations() * st.range(0));
}

void BM_Base64Decode(benchmark::State& st) {
    // Encoded before the loop, so only decoding is timed.
    const QByteArray in = NSEncDec::encodeBase64(buffer(st.range(0)));
    for (auto _ : st) benchmark::DoNotOptimize(NSEncDec::decodeBase64(in));
    // Counts decoded bytes, not the Base64 text, which is about a third longer, so the rate
    // compares directly with BM_Base64Encode.
    st.SetBytesProcessed(st.iterations() * st.range(0));
}
} // namespace

// Starts with -> because it continues the registration that BENCHMARK returns; every benchmark
// thus runs at 1 MiB and 10 MiB.
#define SIZES ->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_MemoryCopy) SIZES;
BENCHMARK(BM_Encipher) SIZES;
BENCHMARK(BM_Decipher) SIZES;
BENCHMARK(BM_Base64Encode) SIZES;
BENCHMARK(BM_Base64Decode) SIZES;
BENCHMARK_MAIN();
