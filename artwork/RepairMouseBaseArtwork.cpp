/*
 * Produces the base workshop picture by rendering the shared scene with the eyes open.
 */
#include "artwork/RepairMouseBaseArtwork.h"

#include "artwork/RepairMouseScene.h"

juce::Image RepairMouseBaseArtwork::render() { return RepairMouseScene::render (false); }
