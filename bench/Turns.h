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

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs this program again with the arguments, as a process of its own that
// prints what its turn measured: every turn starts from a new process's
// heap, so what one side's turn leaves (freed blocks that make the allocator
// slow, pages kept) never meets the other side's. Answers the number the
// process printed, or a negative value when it failed.
inline double inProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string printed;
    char buf[256];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, size_t(n));
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    try {
        return std::stod(printed);
    } catch (...) {
        return -1;
    }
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

// `rounds` rounds of one turn of each, where a turn answers its own measure
// (seconds, or any cost); a negative measure is a failure and ends the rounds
// (then fewer are given).
template <typename S, typename B>
Rounds alternate(int rounds, S subject, B bare) {
    Rounds r;
    for (int i = 0; i < rounds; ++i) {
        double s, b;
        if (i % 2 == 0) {
            s = subject();
            b = s < 0 ? -1 : bare();
        } else {
            b = bare();
            s = b < 0 ? -1 : subject();
        }
        if (s < 0 || b < 0) break;
        r.subject.push_back(s);
        r.bare.push_back(b);
        r.ratio.push_back(b > 0 ? s / b : 0);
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
