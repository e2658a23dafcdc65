/*
 * Forwards the tail picture to the shared Repair Mouse scene, whose 2021 x 778 frame matches this
 * class's sizes.
 */
#include "artwork/RepairMouseTailArtwork.h"

#include "artwork/RepairMouseScene.h"

juce::Image RepairMouseTailArtwork::render() { return RepairMouseScene::renderTail(); }
