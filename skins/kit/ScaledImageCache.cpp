/*
 * Keeps one image that either drawStretched fills with a device-pixel stretch of a source or
 * imageFor fills through a caller's paint function. Each use resets the other's marker (imageKey
 * or stretchedSize), so switching between them redraws.
 */
#include "skins/kit/ScaledImageCache.h"

#include <cmath>

void ScaledImageCache::drawStretched (juce::Graphics& g, const juce::Image& source, juce::Rectangle<float> target)
{
    if (! source.isValid() || target.isEmpty())
        return;

    // Stretching a big picture costs milliseconds per paint: it is stretched once per size
    // into an image of device pixels, exactly as it would be drawn, then copied.
    const auto deviceScale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto deviceArea = target.withZeroOrigin() * deviceScale;
    const juce::Point<float> size (deviceArea.getWidth(), deviceArea.getHeight());
    // Example: a 100 by 50 target at device scale 2 keeps a 200 by 100 image until the size
    // changes.
    if (! image.isValid() || size != stretchedSize)
    {
        image = juce::Image (juce::Image::ARGB, (int) std::ceil (size.x), (int) std::ceil (size.y), true);
        juce::Graphics cache (image);
        cache.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        cache.drawImage (source, deviceArea, juce::RectanglePlacement::stretchToFit);
        stretchedSize = size;
        imageKey = {};
    }

    g.setOpacity (1.0f);
    // At scale 1 and a whole-pixel position the copy is direct; otherwise it is scaled down by 1 /
    // deviceScale and moved onto the target.
    if (deviceScale == 1.0f && target.getPosition() == target.getPosition().toInt().toFloat())
        g.drawImageAt (image, (int) target.getX(), (int) target.getY());
    else
        g.drawImageTransformed (
            image, juce::AffineTransform::scale (1.0f / deviceScale).translated (target.getX(), target.getY()));
}

bool ScaledImageCache::needsRedraw (juce::Point<int> size, const juce::String& key, juce::Image::PixelFormat format)
{
    // An empty size drops the image and skips painting, so imageFor hands back an invalid image.
    if (size.x <= 0 || size.y <= 0)
    {
        image = {};
        return false;
    }

    // A zero stretchedSize means imageFor, not drawStretched, drew the current image.
    const bool sameImage = image.isValid() && image.getWidth() == size.x && image.getHeight() == size.y
        && image.getFormat() == format && stretchedSize.isOrigin();
    if (sameImage && key == imageKey)
        return false;

    // Same size and format reuse the allocation, only clearing its pixels.
    if (sameImage)
        image.clear (image.getBounds());
    else
        image = juce::Image (format, size.x, size.y, true);
    imageKey = key;
    stretchedSize = {};
    return true;
}

void ScaledImageCache::clear()
{
    image = {};
    imageKey = {};
    stretchedSize = {};
}
