/*
 * Reads JUCE's high-resolution millisecond counter through a replaceable function, so tests can
 * supply their own time.
 */
#include "skins/kit/SkinClock.h"

#include <juce_core/juce_core.h>

SkinClock::SkinClock() : source ([] { return juce::Time::getMillisecondCounterHiRes(); }) {}

double SkinClock::nowMilliseconds() const { return source(); }

void SkinClock::setForTesting (Source testClock) { source = std::move (testClock); }
