#include "artwork/LostIdolStatueArtwork.h"
#include "artwork/LostIdolTearArtwork.h"
#include "artwork/MonsteraArtSheetArtwork.h"
#include "artwork/PhilodendronArtSheetArtwork.h"
#include "artwork/PunkDogClawArtwork.h"
#include "artwork/PunkDogShellArtwork.h"
#include "artwork/RepairMouseBaseArtwork.h"
#include "artwork/RepairMouseBlinkArtwork.h"
#include "artwork/RepairMouseTailArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

/*
    orvelle_artwork <resources folder> [image file name ...]

    Draws the embedded skin images and writes them as PNG files into the folder; with
    names given, only those images. Prints one line per file written.
*/

namespace
{
    struct Artwork
    {
        const char* fileName;
        std::function<juce::Image()> render;
    };

    const std::vector<Artwork>& allArtwork()
    {
        static const std::vector<Artwork> list {
            { "punkdog-shell.png", [] { return PunkDogShellArtwork::render(); } },
            { "punkdog-selection-endpoints.png", [] { return PunkDogClawArtwork::render(); } },
            { "monstera_art_sheet.png", [] { return MonsteraArtSheetArtwork::render(); } },
            { "philodendron_art_sheet.png", [] { return PhilodendronArtSheetArtwork::render(); } },
            { "lost-idol-main.png", [] { return LostIdolStatueArtwork::render(); } },
            { "lost-idol-tear-trace.png", [] { return LostIdolTearArtwork::render(); } },
            { "repair-mouse-base.png", [] { return RepairMouseBaseArtwork::render(); } },
            { "repair-mouse-tail-1.png", [] { return RepairMouseTailArtwork::render(); } },
            { "repair-mouse-blink-eyes.png", [] { return RepairMouseBlinkArtwork::render(); } },
        };
        return list;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc < 2)
    {
        std::cerr << "usage: orvelle_artwork <resources folder> [image file name ...]\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();
    juce::StringArray wanted;
    for (int i = 2; i < argc; ++i)
        wanted.add (argv[i]);

    int failures = 0;
    for (auto& art : allArtwork())
    {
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
    return failures == 0 ? 0 : 1;
}
