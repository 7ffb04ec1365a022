#pragma once

// Timed samples of a benchmark that takes its own times (round trips, whole
// program runs), summed up for the closing note: the median beside the mean
// and the 99th percentile, so that a slow tail shows beside the usual case.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

struct SampleSummary
{
    size_t count = 0;
    double median = 0;
    double mean = 0;
    double p99 = 0;
};

inline SampleSummary summarize(std::vector<double> values)
{
    SampleSummary s;
    s.count = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.median = values[values.size() / 2];
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    // Nearest rank: the smallest sample that 99 % of the samples do not exceed.
    const size_t rank = size_t(std::ceil(0.99 * double(values.size())));
    s.p99 = values[std::max<size_t>(rank, 1) - 1];
    return s;
}

// "median 1.2, mean 1.3, p99 2.0 ms"
inline std::string describe(const SampleSummary& s, const char* unit)
{
    char text[128];
    std::snprintf(text, sizeof text, "median %.1f, mean %.1f, p99 %.1f %s", s.median, s.mean, s.p99, unit);
    return text;
}

// "<what>: <measured> over <anchor>; ratio of medians 1.10x, of means 1.20x, of p99 1.50x"
inline void printSampleRatio(const char* what, const std::vector<double>& measured, const std::vector<double>& anchor,
                             const char* unit)
{
    const SampleSummary m = summarize(measured);
    const SampleSummary a = summarize(anchor);
    if (m.count == 0 || a.count == 0 || a.median <= 0 || a.mean <= 0 || a.p99 <= 0)
        return;
    std::printf("%s: %s over %s (%zu samples); ratio of medians %.2fx, of means %.2fx, of p99 %.2fx\n", what,
                describe(m, unit).c_str(), describe(a, unit).c_str(), m.count, m.median / a.median, m.mean / a.mean,
                m.p99 / a.p99);
}
