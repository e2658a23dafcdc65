#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    What the waveform shows over the audio besides the selection: the user's marks and the
    spans already saved to files, as view columns (the view clips them to the plot), and
    the label of the mark under the pointer. Fixed capacity, so building one per paint
    never allocates; marks and spans past the capacity are not shown. Plain value; any
    thread.
*/
struct WaveformOverlays
{
    static constexpr int maximumMarks = 64;
    static constexpr int maximumSavedRegions = 32;

    struct Span
    {
        int startX = 0;
        int endX = 0; // exclusive
    };

    std::array<int, maximumMarks> markX {};
    int markCount = 0;
    std::array<Span, maximumSavedRegions> savedRegions {};
    int savedRegionCount = 0;
    int hoveredMark = -1;      // index into markX, or -1
    juce::String hoveredLabel; // the hovered mark's label (may be empty)

    /** Adds a mark column unless full; no allocation. */
    void addMark (int x) noexcept
    {
        if (markCount < maximumMarks)
            markX[(size_t) markCount++] = x;
    }

    /** Adds a saved span unless full or empty; no allocation. */
    void addSavedRegion (int startX, int endX) noexcept
    {
        if (savedRegionCount < maximumSavedRegions && endX > startX)
            savedRegions[(size_t) savedRegionCount++] = { startX, endX };
    }

    bool operator== (const WaveformOverlays& other) const noexcept
    {
        if (markCount != other.markCount || savedRegionCount != other.savedRegionCount
            || hoveredMark != other.hoveredMark || hoveredLabel != other.hoveredLabel)
            return false;
        for (int i = 0; i < markCount; ++i)
            if (markX[(size_t) i] != other.markX[(size_t) i])
                return false;
        for (int i = 0; i < savedRegionCount; ++i)
            if (savedRegions[(size_t) i].startX != other.savedRegions[(size_t) i].startX
                || savedRegions[(size_t) i].endX != other.savedRegions[(size_t) i].endX)
                return false;
        return true;
    }
    bool operator!= (const WaveformOverlays& other) const noexcept { return ! (*this == other); }

    /** True when only the columns differ (marks and spans moved with the audio). */
    bool sameApartFromColumns (const WaveformOverlays& other) const noexcept
    {
        return markCount == other.markCount && savedRegionCount == other.savedRegionCount
            && hoveredMark == other.hoveredMark && hoveredLabel == other.hoveredLabel;
    }
};
