/*
 * Answers each data question by copying a field out of the stored record, and gives the paint
 * hooks their defaults: nothing drawn for status, every design point interactive, a decoration
 * only when the layout reserves room for one, and a message plate on the waveform's lower edge
 * unless the record names its own area.
 */
#include "skins/SkinDefinition.h"

#include "skins/EmptySkinDecoration.h"

SkinDefinition::SkinDefinition (SkinRecord record) : data (std::move (record)) {}

SkinId SkinDefinition::id() const { return data.id; }

// The record holds the name as UTF-8 text, so each call builds a new juce::String from it.
juce::String SkinDefinition::displayName() const { return juce::String::fromUTF8 (data.displayName); }

juce::Point<int> SkinDefinition::designSize() const { return data.designSize; }

SkinResizeLimits SkinDefinition::resizeLimits() const { return data.resizeLimits; }

SkinLayout SkinDefinition::layout() const { return data.layout; }

std::vector<SkinControlRegion> SkinDefinition::controlRegions() const { return data.controls; }

bool SkinDefinition::hasFeatureControls() const { return data.hasFeatureControls; }

bool SkinDefinition::usesPerPixelWindowHitTest() const { return data.usesPerPixelHitTest; }

bool SkinDefinition::isInteractiveAtDesignPoint (juce::Point<float>) const { return true; }

std::unique_ptr<SkinDecorationComponent> SkinDefinition::createDecoration() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (layout().decorationBounds.isEmpty())
        return {};
    return std::make_unique<EmptySkinDecoration>();
}

bool SkinDefinition::paintsStatusText() const { return data.paintsStatusText; }

juce::Rectangle<int> SkinDefinition::messagePlateArea() const
{
    if (data.messagePlateArea.has_value())
        return *data.messagePlateArea;

    const auto waveform = layout().waveformBounds;
    // Half the plate sits above the waveform's bottom edge and half below: a bottom at 300 with
    // height 40 gives 280 to 320.
    return waveform.withTop (waveform.getBottom() - messagePlateDesignHeight / 2).withHeight (messagePlateDesignHeight);
}

void SkinDefinition::paintStatus (juce::Graphics&, juce::Rectangle<int>, const juce::String&, bool) const {}
