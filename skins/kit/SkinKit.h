#pragma once

// What every skin draws with: design pixels and their scale, the animation clock and
// pause blink, decode-once embedded images with the test hook for swapping them, the
// per-size image cache, the skin font and the text.
#include "skins/kit/DesignPixels.h"
#include "skins/kit/EmbeddedImages.h"
#include "skins/kit/MarkOverlayLayer.h"
#include "skins/kit/PauseBlink.h"
#include "skins/kit/ScaledImageCache.h"
#include "skins/kit/SkinAssetSource.h"
#include "skins/kit/SkinClock.h"
#include "skins/kit/SkinFonts.h"
#include "skins/kit/SkinText.h"
