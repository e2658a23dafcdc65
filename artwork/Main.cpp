/*
 * Command-line generator that draws every skin image, plus the program's icon at three sizes, and
 * saves each as a PNG in a resources folder. A table pairs each output name with a callable that
 * invokes an artwork class's static render. main filters that table by any names given after the
 * folder and writes the selected entries in table order through writePng. Exit status is 2 without
 * a folder argument, 1 if any file failed to write, and 0 otherwise.
 */
#include "artwork/CassetteBoundaryCapArtwork.h"
#include "artwork/CassetteChassisArtwork.h"
#include "artwork/CassetteCloseButtonArtwork.h"
#include "artwork/CassetteExportButtonArtwork.h"
#include "artwork/CassetteKnobArtwork.h"
#include "artwork/CassettePlayButtonArtwork.h"
#include "artwork/CassetteRecordButtonArtwork.h"
#include "artwork/CassetteReelArtwork.h"
#include "artwork/CassetteSelectionHandleArtwork.h"
#include "artwork/CassetteStatusStripArtwork.h"
#include "artwork/LostIdolStatueArtwork.h"
#include "artwork/LostIdolTearArtwork.h"
#include "artwork/MonsteraArtSheetArtwork.h"
#include "artwork/OrvelleIconArtwork.h"
#include "artwork/PhilodendronArtSheetArtwork.h"
#include "artwork/PunkDogClawArtwork.h"
#include "artwork/PunkDogShellArtwork.h"
#include "artwork/RepairMouseBaseArtwork.h"
#include "artwork/RepairMouseBlinkArtwork.h"
#include "artwork/RepairMouseTailArtwork.h"
#include "artwork/WuxiaBladeArtwork.h"
#include "artwork/WuxiaBlinkEyesArtwork.h"
#include "artwork/WuxiaCrescentArtwork.h"
#include "artwork/WuxiaLeafArtwork.h"
#include "artwork/WuxiaSlashLogoArtwork.h"
#include "artwork/WuxiaSwordswomanArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

/*
    orvelle_artwork <resources folder> [image file name ...]

    Draws the embedded skin images and writes them as PNG files into the folder; with
    names given, only those images. Prints one line per file written.
*/

namespace
{
    // One table entry. fileName is both the output path relative to the folder (it may include a
    // subfolder such as icons/) and the key matched against command-line names.
    struct Artwork
    {
        const char* fileName;
        // Called only for selected entries, so images that were not asked for are never drawn.
        std::function<juce::Image()> render;
    };

    const std::vector<Artwork>& allArtwork()
    {
        // Built once on first use, inside main after JUCE is initialised. Some lambdas pass fixed
        // arguments (side, leaf number, icon size) so one class yields several files.
        static const std::vector<Artwork> list {
            { "punkdog-shell.png", [] { return PunkDogShellArtwork::render(); } },
            { "punkdog-selection-endpoints.png", [] { return PunkDogClawArtwork::render(); } },
            { "monstera_art_sheet.png", [] { return MonsteraArtSheetArtwork::render(); } },
            { "philodendron_art_sheet.png", [] { return PhilodendronArtSheetArtwork::render(); } },
            { "cassette-skin-chassis.png", [] { return CassetteChassisArtwork::render(); } },
            { "cassette-skin-reel.png", [] { return CassetteReelArtwork::render(); } },
            { "cassette-record.png", [] { return CassetteRecordButtonArtwork::render(); } },
            { "cassette-play.png", [] { return CassettePlayButtonArtwork::render(); } },
            { "cassette-export.png", [] { return CassetteExportButtonArtwork::render(); } },
            { "cassette-close.png", [] { return CassetteCloseButtonArtwork::render(); } },
            { "cassette-selection-handle.png", [] { return CassetteSelectionHandleArtwork::render(); } },
            { "cassette-selection-boundary-cap.png", [] { return CassetteBoundaryCapArtwork::render(); } },
            { "cassette-status-strip.png", [] { return CassetteStatusStripArtwork::render(); } },
            { "cassette-knob.png", [] { return CassetteKnobArtwork::render(); } },
            { "lost-idol-main.png", [] { return LostIdolStatueArtwork::render(); } },
            { "lost-idol-tear-trace.png", [] { return LostIdolTearArtwork::render(); } },
            { "repair-mouse-base.png", [] { return RepairMouseBaseArtwork::render(); } },
            { "repair-mouse-tail-1.png", [] { return RepairMouseTailArtwork::render(); } },
            { "repair-mouse-blink-eyes.png", [] { return RepairMouseBlinkArtwork::render(); } },
            { "wuxia-character-base.png", [] { return WuxiaSwordswomanArtwork::render (false); } },
            { "wuxia-character-blink-eyes.png", [] { return WuxiaBlinkEyesArtwork::render(); } },
            { "wuxia-one-piece-blade-hilt-ratio.png", [] { return WuxiaBladeArtwork::render(); } },
            { "wuxia-selection-left.png", [] { return WuxiaCrescentArtwork::render (WuxiaCrescentArtwork::left); } },
            { "wuxia-selection-right.png", [] { return WuxiaCrescentArtwork::render (WuxiaCrescentArtwork::right); } },
            { "wuxia-slash-logo.png", [] { return WuxiaSlashLogoArtwork::render(); } },
            { "wuxia-autumn-leaf-1.png", [] { return WuxiaLeafArtwork::render (1); } },
            { "wuxia-autumn-leaf-2.png", [] { return WuxiaLeafArtwork::render (2); } },
            { "wuxia-autumn-leaf-3.png", [] { return WuxiaLeafArtwork::render (3); } },
            { "wuxia-autumn-leaf-4.png", [] { return WuxiaLeafArtwork::render (4); } },
            // The program's icon, installed into the desktop's icon theme (not embedded).
            { "icons/orvelle-48.png", [] { return OrvelleIconArtwork::render (48); } },
            { "icons/orvelle-128.png", [] { return OrvelleIconArtwork::render (128); } },
            { "icons/orvelle-256.png", [] { return OrvelleIconArtwork::render (256); } },
        };
        return list;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // JUCE's FileOutputStream appends to an existing file, so the old file is removed first.
        // Otherwise the new PNG would land after the old bytes.
        file.deleteFile();
        // Needed for nested names like icons/orvelle-48.png, whose subfolder may not exist yet.
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        // Returns false if the stream could not be opened or the encoder failed; the caller
        // reports both cases the same way.
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }
}

int main (int argc, char** argv)
{
    // Keeps JUCE's GUI subsystem initialised for the whole run, which the renderers' graphics
    // calls rely on.
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc < 2)
    {
        std::cerr << "usage: orvelle_artwork <resources folder> [image file name ...]\n";
        return 2;
    }

    // A relative argument is resolved against the working directory, while an absolute one is used
    // as given.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();
    juce::StringArray wanted;
    // Each extra argument must match a table name exactly, including any subfolder, e.g.
    // icons/orvelle-128.png.
    for (int i = 2; i < argc; ++i)
        wanted.add (argv[i]);

    int failures = 0;
    for (auto& art : allArtwork())
    {
        // An empty list selects everything. A name that is not in the table is simply never
        // matched, so a misspelling writes nothing and still exits 0.
        if (! wanted.isEmpty() && ! wanted.contains (art.fileName))
            continue;
        const auto file = folder.getChildFile (art.fileName);
        if (writePng (art.render(), file))
            std::cout << "wrote " << file.getFullPathName() << "\n";
        else
        {
            std::cerr << "could not write " << file.getFullPathName() << "\n";
            ++failures;
        }
    }
    // Any single failed write makes the run exit 1, even when every other file was written.
    return failures == 0 ? 0 : 1;
}
