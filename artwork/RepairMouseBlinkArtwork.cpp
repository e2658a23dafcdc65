/*
 * Renders the whole scene with closed eyes and keeps only an independent copy of its eyes
 * rectangle.
 */
#include "artwork/RepairMouseBlinkArtwork.h"

#include "artwork/RepairMouseScene.h"

juce::Image RepairMouseBlinkArtwork::render()
{
    const auto closedEyes = RepairMouseScene::render (true);
    return closedEyes.getClippedImage (RepairMouseScene::eyesArea).createCopy();
}
