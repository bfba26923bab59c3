#pragma once
// The timing of the stand-in benchmarks: the best of five runs, and one
// line with both times and their ratio against an aim.

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bench {

template <class F> double bestSeconds(F&& f)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

inline void report(const char* name, double ours, double peer, double aim)
{
    std::printf("%-52s ours %8.3f ms  peer %8.3f ms  ratio %5.2f (aim <= %.1f)\n", name, ours * 1e3,
                peer * 1e3, ours / peer, aim);
}

} // namespace bench
