// Per-iteration times of a measured body and its peer or floor, run one
// after the other in every iteration so both see the same machine; the
// counters give each one's median and 99th percentile in microseconds, the
// median of the per-iteration ratios, and the targets beside them.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace qvr {

struct PairedTimes {
    std::vector<double> body, peer, ratio;

    template <class Fn>
    static double Micros(Fn&& fn) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        benchmark::ClobberMemory();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    }
    template <class Body, class Peer>
    void Round(Body&& b, Peer&& p) {
        body.push_back(Micros(b));
        peer.push_back(Micros(p));
        ratio.push_back(body.back() / std::max(peer.back(), 1e-3));
    }
    static double At(std::vector<double> v, double q) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(double(v.size()) * q))];
    }
    // Names the counters "<body>_us", "<body>_p99_us", "<peer>_us" and
    // "ratio"; targetUs and targetRatio (when above 0) print beside them.
    void Report(benchmark::State& state, const char* bodyName, const char* peerName, double targetUs,
                double targetRatio) const {
        std::string b = bodyName, p = peerName;
        state.counters[b + "_us"] = At(body, 0.5);
        state.counters[b + "_p99_us"] = At(body, 0.99);
        state.counters[p + "_us"] = At(peer, 0.5);
        state.counters["ratio"] = At(ratio, 0.5);
        if (targetUs > 0) state.counters["target_us"] = targetUs;
        if (targetRatio > 0) state.counters["target_ratio"] = targetRatio;
    }
};

}  // namespace qvr
