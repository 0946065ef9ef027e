#pragma once
// A piece of work and its reference timed in turn, one of each at a time, so that whatever else
// the machine does falls on both alike and the reference is timed as often as the work. The
// figure is the median of the work against the median of the reference, which one interruption
// cannot move; the mean against the mean is kept beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

namespace benchsupport {

class InTurn {
public:
    template <class Work, class Reference>
    void time(Work work, Reference reference)
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        work();
        const auto worked = Clock::now();
        reference();
        const auto referred = Clock::now();
        work_.push_back(std::chrono::duration<double>(worked - start).count());
        reference_.push_back(std::chrono::duration<double>(referred - worked).count());
    }

    // A pair timed by the caller, the work's seconds and the reference's.
    void add(double work, double reference)
    {
        work_.push_back(work);
        reference_.push_back(reference);
    }

    std::size_t count() const { return work_.size(); }
    double workMedian() const { return median(work_); }
    double referenceMedian() const { return median(reference_); }

    // name: the median work against the median reference; name_mean: the mean against the mean;
    // name_best: the quickest against the quickest, the figure that repeats where the machine
    // only ever adds time to either (page faults of fresh memory, a disk's sync).
    void report(benchmark::State& state, const std::string& name) const
    {
        if (work_.empty())
            return;
        state.counters[name] = median(work_) / median(reference_);
        state.counters[name + "_mean"] = sum(work_) / sum(reference_);
        state.counters[name + "_best"] = *std::min_element(work_.begin(), work_.end())
            / *std::min_element(reference_.begin(), reference_.end());
    }

private:
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    static double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

    std::vector<double> work_;
    std::vector<double> reference_;
};

} // namespace benchsupport
