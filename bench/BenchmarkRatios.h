#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

/**
    Console reporter that also remembers each benchmark's time per iteration, so a
    program can print how its subjects compare with baselines measured in the same run.
    When the benchmarks were repeated, the fastest repetition of each counts: on a shared
    machine the noise (other tenants' memory traffic, descheduling) only ever adds time
    and comes in bursts, so the least disturbed repetitions are the ones to compare.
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
        {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            const auto [entry, added] = fastestPerIteration.emplace (run.run_name.str(), run.GetAdjustedRealTime());
            if (! added)
                entry->second = std::min (entry->second, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns (runs);
    }

    /** Prints every ratio; returns the number that missed their targets. */
    int printRatios() const
    {
        int missed = 0;
        std::printf ("\n%-58s %10s %8s  %s\n", "ratio (subject / baseline, same run, fastest)", "value", "target", "");
        for (const auto& r : ratios)
        {
            const double subject = timeOf (r.subject), baseline = timeOf (r.baseline);
            if (subject <= 0.0 || baseline <= 0.0)
                continue;
            const double value = subject / baseline;
            const bool met = value <= r.target;
            missed += met ? 0 : 1;
            std::printf ("%-58s %10.3f %8.2f  %s\n", (r.subject + " / " + r.baseline).c_str(), value, r.target,
                         met ? "met" : "MISSED");
        }
        return missed;
    }

private:
    double timeOf (const std::string& name) const
    {
        const auto found = fastestPerIteration.find (name);
        return found != fastestPerIteration.end() ? found->second : 0.0;
    }

    std::vector<Ratio> ratios;
    std::map<std::string, double> fastestPerIteration;
};

/** main() body shared by the benchmark programs. Short benchmarks on a shared machine
    see bursts of noise, so each one may run `repetitions` times, interleaved in random
    order with the others (subject and baseline then meet the same bursts), and ratios
    compare the fastest repetitions; flags given on the command line come later and win. */
inline int runWithRatios (int argc, char** argv, std::vector<RatioReporter::Ratio> ratios, int repetitions = 1)
{
    std::string repeat = "--benchmark_repetitions=" + std::to_string (repetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments { argv[0] };
    if (repetitions > 1)
        arguments.insert (arguments.end(), { repeat.data(), interleave.data() });
    arguments.insert (arguments.end(), argv + 1, argv + argc);
    int count = (int) arguments.size();

    benchmark::Initialize (&count, arguments.data());
    RatioReporter reporter (std::move (ratios));
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
