#pragma once
// The peak memory of a benchmark, as /usr/bin/time reports it for a whole program: the resident size
// at its highest. The kernel's mark is set back to the resident size at the start of the benchmark
// (/proc/self/clear_refs), so that each one reports its own peak, also when several run in one process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS"); 0 when it cannot be read.
inline double StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stod(line.substr(field.size() + 1));
    return 0;
}

class PeakMemory {
public:
    // Sets the process's peak back to what it holds now.
    PeakMemory() {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        reset_ = static_cast<bool>(clear);
        start_ = StatusKilobytes("VmRSS");
    }

    // "peak_MiB": the highest resident size since the start (the whole process's where the mark could
    // not be set back); "added_MiB": its growth over the start; "peak/file": the peak over fileBytes.
    void Report(benchmark::State& state, double fileBytes = 0) const {
        double peak = StatusKilobytes("VmHWM");
        if (!reset_ || peak == 0) {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            peak = static_cast<double>(usage.ru_maxrss);
        }
        state.counters["peak_MiB"] = peak / 1024;
        state.counters["added_MiB"] = (peak - start_) / 1024;
        if (fileBytes > 0) state.counters["peak/file"] = peak * 1024 / fileBytes;
    }

private:
    bool reset_ = false;
    double start_ = 0;
};

} // namespace bench
