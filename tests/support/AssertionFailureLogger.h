#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/**
    The test programs' log: JUCE reports a failed assertion (a broken thread contract, a
    misuse of JUCE) as a log line, which this logger turns into a failure of the test that is
    running, wherever the line came from. Every line also goes to standard error, so the test
    run's log shows it. Installed for the whole test program; any thread, may allocate.
*/
class AssertionFailureLogger final : public juce::Logger
{
public:
    /** How JUCE begins the line of a failed assertion. */
    static constexpr const char* assertionPrefix = "JUCE Assertion failure";

    AssertionFailureLogger();
    ~AssertionFailureLogger() override;

    /** Failed assertions seen since the program started, in or outside a test. */
    static int assertionCount() noexcept { return assertions.load(); }

    void logMessage (const juce::String& message) override;

private:
    static inline std::atomic<int> assertions { 0 };

    JUCE_DECLARE_NON_COPYABLE (AssertionFailureLogger)
};
