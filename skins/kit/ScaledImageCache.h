#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    One picture kept at the size it is drawn at, so that a paint copies pixels instead of
    scaling, keying or composing them again. Redrawn only when the size (or, for
    imageFor, what the picture shows) changes. Use one cache per picture.

    Message thread only. A paint that hits the cache does not allocate; a miss allocates
    the new image.
*/
class ScaledImageCache
{
public:
    /** Draws `source` stretched over `target` (the context's coordinates) at the context's
        device pixel scale, from a copy stretched once per size with medium resampling.
        Nothing when the source is invalid. */
    void drawStretched (juce::Graphics& g, const juce::Image& source, juce::Rectangle<float> target);

    /** The cached image of `size` pixels; `paint` draws it afresh on a cleared image
        whenever the size, the format or `key` (anything that tells what the picture
        shows) differs from the last call. `paint` takes a juce::Graphics&. */
    template <typename PaintFunction>
    const juce::Image& imageFor (juce::Point<int> size, const juce::String& key, juce::Image::PixelFormat format,
                                 PaintFunction&& paint)
    {
        if (needsRedraw (size, key, format))
        {
            juce::Graphics g (image);
            paint (g);
        }
        return image;
    }

    /** Forgets the picture; the next call draws it again. */
    void clear();

private:
    /** Prepares a cleared image when the picture must be drawn again. */
    bool needsRedraw (juce::Point<int> size, const juce::String& key, juce::Image::PixelFormat format);

    juce::Image image;
    juce::String imageKey;
    juce::Point<float> stretchedSize;
};
