// Per-iteration times for the benchmarks, reported as the median and the
// 99th percentile with the target beside them: of one measured body
// (Measure), or of a body and its peer or floor run one after the other in
// every iteration so both see the same machine (PairedTimes, which adds the
// median of the per-iteration ratios).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <type_traits>
#include <vector>

namespace qvr {

enum class TimeUnit { Micros, Millis };

// The q-quantile of the samples: 0.5 the median, 0.99 the 99th percentile.
inline double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * q))];
}
// The 99th percentile, as a statistic over repetitions (ComputeStatistics).
inline double Percentile99(const std::vector<double>& v) { return Quantile(v, 0.99); }

// Times `body` once per iteration, each after `prepare` (not timed); a body
// that returns false ends the run. The counters are median_us, p99_us and
// target_us (or _ms), the target only when above 0.
template <class Prepare, class Body>
void Measure(benchmark::State& state, TimeUnit unit, double target, Prepare prepare, Body body) {
    const double scale = unit == TimeUnit::Millis ? 1e-3 : 1.0;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if constexpr (std::is_same_v<decltype(body()), bool>) {
            if (!body()) break;
        } else {
            body();
        }
        benchmark::ClobberMemory();
        times.push_back(scale * std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    if (times.empty()) return;
    const std::string suffix = unit == TimeUnit::Millis ? "_ms" : "_us";
    state.counters["median" + suffix] = Quantile(times, 0.5);
    state.counters["p99" + suffix] = Quantile(times, 0.99);
    if (target > 0) state.counters["target" + suffix] = target;
}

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
    // Names the counters "<body>_us", "<body>_p99_us", "<peer>_us" and
    // "ratio"; targetUs and targetRatio (when above 0) print beside them.
    void Report(benchmark::State& state, const char* bodyName, const char* peerName, double targetUs,
                double targetRatio) const {
        std::string b = bodyName, p = peerName;
        state.counters[b + "_us"] = Quantile(body, 0.5);
        state.counters[b + "_p99_us"] = Quantile(body, 0.99);
        state.counters[p + "_us"] = Quantile(peer, 0.5);
        state.counters["ratio"] = Quantile(ratio, 0.5);
        if (targetUs > 0) state.counters["target_us"] = targetUs;
        if (targetRatio > 0) state.counters["target_ratio"] = targetRatio;
    }
};

}  // namespace qvr
