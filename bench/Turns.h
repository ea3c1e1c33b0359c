#pragma once
// Subject and baseline measured in turns within one benchmark loop: round
// after round, a batch of each, the one first that went second the round
// before, so a change of the machine's load between rounds moves both. What
// a call answers is kept until its batch's clock has stopped: freeing it is
// not part of the time. Ratios are the medians of the rounds' own ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace Turns {

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds per call of `n` calls of f, which answers something to keep.
template <typename F>
double batch(int n, F& f) {
    using Kept = decltype(f());
    std::vector<Kept> kept;
    kept.reserve(size_t(n));
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) kept.push_back(f());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(kept);
    return seconds / n;
}

struct Rounds {
    std::vector<double> subject, bare, ratio; // seconds per call, and their ratio, each round
};

// `rounds` rounds of `n` calls of each.
template <typename S, typename B>
Rounds inTurns(int rounds, int n, S subject, B bare) {
    Rounds r;
    for (int i = 0; i < rounds; ++i) {
        double s, b;
        if (i % 2 == 0) {
            s = batch(n, subject);
            b = batch(n, bare);
        } else {
            b = batch(n, bare);
            s = batch(n, subject);
        }
        r.subject.push_back(s);
        r.bare.push_back(b);
        r.ratio.push_back(s / b);
    }
    return r;
}

// The counters of a measurement: `name` (the median ratio) with its lowest
// and highest round, and the median times per call in microseconds.
inline void report(benchmark::State& st, const Rounds& r, const std::string& name = "vs_bare") {
    if (r.ratio.empty()) return;
    st.counters[name] = median(r.ratio);
    st.counters[name + "_min"] = *std::min_element(r.ratio.begin(), r.ratio.end());
    st.counters[name + "_max"] = *std::max_element(r.ratio.begin(), r.ratio.end());
    st.counters["us"] = median(r.subject) * 1e6;
    st.counters["bare_us"] = median(r.bare) * 1e6;
}

} // namespace Turns
