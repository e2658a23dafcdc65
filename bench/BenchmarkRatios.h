#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

/**
    Console reporter that also remembers each benchmark's time per iteration, so a
    program can print how its subjects compare with baselines measured in the same run.
*/
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Ratio
    {
        std::string subject;
        std::string baseline;
        double target;
    };

    explicit RatioReporter (std::vector<Ratio> ratiosToPrint) : ratios (std::move (ratiosToPrint)) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                secondsPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns (runs);
    }

    /** Prints every ratio; returns the number that missed their targets. */
    int printRatios() const
    {
        int missed = 0;
        std::printf ("\n%-58s %10s %8s  %s\n", "ratio (subject / baseline, same run)", "value", "target", "");
        for (const auto& r : ratios)
        {
            const auto s = secondsPerIteration.find (r.subject);
            const auto b = secondsPerIteration.find (r.baseline);
            if (s == secondsPerIteration.end() || b == secondsPerIteration.end() || b->second <= 0.0)
                continue;
            const double value = s->second / b->second;
            const bool met = value <= r.target;
            missed += met ? 0 : 1;
            std::printf ("%-58s %10.3f %8.2f  %s\n", (r.subject + " / " + r.baseline).c_str(), value, r.target,
                         met ? "met" : "MISSED");
        }
        return missed;
    }

private:
    std::vector<Ratio> ratios;
    std::map<std::string, double> secondsPerIteration;
};

/** main() body shared by the benchmark programs. */
inline int runWithRatios (int argc, char** argv, std::vector<RatioReporter::Ratio> ratios)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter (std::move (ratios));
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
