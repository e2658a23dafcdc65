/*
 * Decodes the Retro Cassette skin's ten embedded images into one shared set. The set is built on
 * the first call to shared() and is kept for the rest of the program.
 */
#include "skins/CassetteAssets.h"

#include "skins/kit/EmbeddedImages.h"

namespace cassette
{

    const CassetteAssets& CassetteAssets::shared()
    {
        // This is a function-local static filled by a lambda that runs at once. C++ runs that
        // initialisation a single time even when threads race for it, and every later call only
        // returns the same reference.
        static const CassetteAssets assets = []
        {
            CassetteAssets a;
            a.chassis = EmbeddedImages::get ("cassetteskinchassis_png");
            a.reel = EmbeddedImages::get ("cassetteskinreel_png");
            a.recordButton = EmbeddedImages::get ("cassetterecord_png");
            a.playButton = EmbeddedImages::get ("cassetteplay_png");
            a.exportButton = EmbeddedImages::get ("cassetteexport_png");
            a.closeButton = EmbeddedImages::get ("cassetteclose_png");
            a.selectionHandle = EmbeddedImages::get ("cassetteselectionhandle_png");
            a.boundaryCap = EmbeddedImages::get ("cassetteselectionboundarycap_png");
            a.statusStrip = EmbeddedImages::get ("cassettestatusstrip_png");
            a.knob = EmbeddedImages::get ("cassetteknob_png");
            return a;
        }();
        return assets;
    }

} // namespace cassette
