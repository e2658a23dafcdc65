/*
 * Sets the process-wide signal dispositions; only SIGXFSZ is changed.
 */
#include "app/ProcessSignals.h"

#include <csignal>

void ProcessSignals::setUp() noexcept { std::signal (SIGXFSZ, SIG_IGN); }
