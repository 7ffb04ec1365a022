#pragma once

// The console report of a benchmark program that keeps each run's time, so
// that a closing note can give a measurement over its anchor in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Single runs, or the median of repeated ones.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                m_times.emplace(run.benchmark_name(), run.GetAdjustedRealTime());
            else if (run.aggregate_name == "median")
                m_times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // "<what>: native <t> ms, Qt <t> ms, ratio <r>x (goal <= <goal>x)"
    void printRatio(const char* what, const std::string& native, const std::string& anchor, double goal = 1.5) const
    {
        auto n = m_times.find(native);
        auto a = m_times.find(anchor);
        if (n != m_times.end() && a != m_times.end() && a->second > 0)
            std::printf("%s: native %.2f ms, Qt %.2f ms, ratio %.2fx (goal <= %.1fx)\n", what, n->second, a->second,
                        n->second / a->second, goal);
    }
    // "<what>: <t> over <t>, ratio <r>x" for times of any unit.
    void printPlainRatio(const char* what, const std::string& measured, const std::string& anchor) const
    {
        auto n = m_times.find(measured);
        auto a = m_times.find(anchor);
        if (n != m_times.end() && a != m_times.end() && a->second > 0)
            std::printf("%s: %.3g over %.3g, ratio %.2fx\n", what, n->second, a->second, n->second / a->second);
    }

    // The time of a run (in its unit), 0 when it did not run.
    double time(const std::string& name) const
    {
        auto it = m_times.find(name);
        return it == m_times.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> m_times;
};
